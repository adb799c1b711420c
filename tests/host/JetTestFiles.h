// Files the Jet and language-text tests read: the real Jet files of the
// shared fixture folder (read in place, never copied) and the
// LANGUAGE.DAT of this build, plus helpers to build variants of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "texts/LanguageDatabase.h"
#include "texts/jet/JetReader.h"

namespace jet_test {

inline std::filesystem::path FixtureDir()
{
    return std::filesystem::path(LUMIDOR_SOURCE_DIR) / ".." / "shared" / "fixtures" / "jet";
}

inline std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's bytes; the test is skipped when the shared folder is absent.
#define LOAD_FIXTURE_OR_SKIP(var, name)                                                        \
    std::vector<uint8_t> var;                                                                  \
    {                                                                                          \
        auto loaded_ = ::jet_test::ReadFile(::jet_test::FixtureDir() / (name));                \
        if (!loaded_) GTEST_SKIP() << "Jet fixture " << (name) << " not found in "             \
                                   << ::jet_test::FixtureDir() << " (shared folder absent)"; \
        var = std::move(*loaded_);                                                             \
    }

inline std::vector<uint8_t> BuiltLanguageDatabase()
{
    auto bytes = ReadFile(LUMIDOR_LANGUAGE_DB);
    EXPECT_TRUE(bytes.has_value()) << "the build did not write " << LUMIDOR_LANGUAGE_DB;
    return bytes.value_or(std::vector<uint8_t>{});
}

inline LanguageSource Source(const char* file)
{
    const std::filesystem::path path = std::filesystem::path(LUMIDOR_SOURCE_DIR) / "texts" / "lang" / file;
    auto parsed = ParseLanguageSource(ReadText(path), path.string());
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
    return parsed.ok() ? parsed.value() : LanguageSource{};
}

// Both languages as the sources give them, ready to be changed by a test.
inline LanguageDatabaseContent SourceContent()
{
    LanguageDatabaseContent c;
    c.dataVersion = u"test";
    c.languages = {Source("deutsch.txt"), Source("english.txt")};
    return c;
}

inline std::vector<uint8_t> Write(const LanguageDatabaseContent& content)
{
    auto file = WriteLanguageDatabase(content);
    EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().message);
    return file.ok() ? file.value() : std::vector<uint8_t>{};
}

inline std::vector<uint8_t> Write(const std::vector<jet::NewTable>& tables, const std::u16string& password)
{
    jet::WriteOptions options;
    options.password = password;
    auto file = jet::WriteDatabase(tables, options);
    EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().message);
    return file.ok() ? file.value() : std::vector<uint8_t>{};
}

}  // namespace jet_test
