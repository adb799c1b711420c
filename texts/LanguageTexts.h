// The numbered user-visible texts and their loading from the language
// database LANGUAGE.DAT (a password-protected Jet 4 file), read with our
// own Jet reader. Portable: no Windows header; the caller shows the
// messages this produces.
//
// At start-up the main window calls LoadLanguageTexts with the program
// folder and the language name, shows the returned messages in their order,
// each in the box it names, and when the result is -1 shows
// kLanguageDatabaseFailed in a standard box and ends.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The numbers the loader reads, in the order it reads them.
inline constexpr std::array<int, 71> kTextNumbers = {
    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,
    15,   16,   20,   23,   24,   26,   27,   28,   29,   30,   31,   32,   33,   34,
    35,   36,   37,   38,   39,   40,   1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007,
    1008, 1009, 1010, 1011, 1012, 1013, 1014, 2000, 2001, 2002, 2003, 2004, 2005, 2006,
    2007, 2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019, 2020,
    2021,
};

inline constexpr std::wstring_view kLanguageDatabaseFile = L"LANGUAGE.DAT";
inline constexpr std::u16string_view kLanguageDatabasePassword = u"8642!";
inline constexpr std::wstring_view kLanguageAppName = L"ZEMTA Lumidor";
inline constexpr std::wstring_view kLanguageDataFormat = L"1.1";
// Shown by the main window after a failed LoadLanguageTexts.
inline constexpr std::wstring_view kLanguageDatabaseFailed = L"Could not read Language-Database!";

// One string slot per text number plus the slot without a number. Slots
// start with their built-in defaults (German, a few; the rest empty).
class TextTable {
public:
    TextTable();

    // The text of a number; empty for a number without a slot.
    const std::wstring& Get(int number) const;
    // The slot of a number, or nullptr when the number has none.
    std::wstring* Slot(int number);
    // The unnumbered slot, never loaded: "Registry '%s' konnte nicht
    // geöffnet werden".
    const std::wstring& RegistryText() const { return m_RegistryText; }

private:
    std::array<std::wstring, kTextNumbers.size()> m_Slots;
    std::wstring m_RegistryText;
};

enum class MessageBoxKind {
    Standard,  // the framework's standard message box, OK button
    Own,       // the program's own box: ShowMsgBox with one button, no time-out
};

struct LanguageMessage {
    MessageBoxKind box = MessageBoxKind::Standard;
    std::wstring text;
};

struct LanguageLoadResult {
    int result = -1;                        // 0 success, -1 failure
    std::vector<LanguageMessage> messages;  // to show in this order
};

// Reads programFolder + "LANGUAGE.DAT" (the folder ends with a separator)
// and loads the texts of `languageName` into `table`.
LanguageLoadResult LoadLanguageTexts(TextTable& table, const std::wstring& programFolder,
                                     const std::wstring& languageName);

// The same on the file's bytes; `filePath` names the file in messages.
LanguageLoadResult LoadLanguageTextsFromBytes(TextTable& table, std::vector<uint8_t> bytes,
                                              const std::wstring& filePath, const std::wstring& languageName);

// One row of the Texts query: ID (none when null) and Text.
struct TextRow {
    std::optional<int32_t> id;
    std::wstring text;
};

// Fetches text number n from the rows of the Texts query into `slot`:
// the first row with that ID, searching from the first row. On failure
// appends "Index %d in %s not found!" to `messages` and returns -1.
int ReadText(std::wstring& slot, const std::vector<TextRow>& query, int n, std::vector<LanguageMessage>& messages);

// printf-style formatting of a language text with "%s", "%d" and "%%"
// only; arguments are taken in order, a placeholder without an argument
// stays as it is, anything else is copied unchanged. Never reads beyond the
// arguments given, whatever the text holds.
using FormatArg = std::variant<std::wstring_view, int>;
std::wstring FormatText(std::wstring_view format, std::initializer_list<FormatArg> args);
