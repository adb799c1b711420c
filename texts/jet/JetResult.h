// Errors of the Jet 4 reader and writer, and the result type that carries
// either a value or such an error. No exceptions: every operation that can
// fail on the file's content returns a Result.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace jet {

enum class Errc {
    NotJet,         // not a Jet database at all (wrong signature, too short)
    Jet3,           // a Jet 3 (Access 97) file: other page size and layout
    NewerFormat,    // an ACE (.accdb, Access 2007 or later) file
    WrongPassword,  // the database password does not match
    TableMissing,   // no table of that name in the catalog
    ColumnMissing,  // no column of that name in the table
    Damaged,        // a structure points outside the file or contradicts itself
    Unsupported,    // valid Jet 4 content this reader does not handle
    Invalid,        // the writer was asked for something it cannot store
};

struct Error {
    Errc code = Errc::Damaged;
    // Complete sentence naming the file and what is wrong, UTF-8.
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_Value(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_Value(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_Value.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_Value); }
    const T& value() const& { return std::get<0>(m_Value); }
    T&& value() && { return std::get<0>(std::move(m_Value)); }
    T& operator*() & { return std::get<0>(m_Value); }
    const T& operator*() const& { return std::get<0>(m_Value); }
    T* operator->() { return &std::get<0>(m_Value); }
    const T* operator->() const { return &std::get<0>(m_Value); }

    const Error& error() const { return std::get<1>(m_Value); }

private:
    std::variant<T, Error> m_Value;
};

}  // namespace jet
