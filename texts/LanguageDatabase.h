// Building LANGUAGE.DAT: the text sources of texts/lang/ and the three
// tables Version, Languages and Texts written as a Jet 4 file. Used by the
// build tool make_language_db and by the tests; not by the program.
//
// Source format (UTF-8, one file per language):
//
//     # a comment; blank lines are ignored
//     Language<TAB>deutsch
//     Language-Code<TAB>1
//     1<TAB>Ja
//     2014<TAB>Lumidor beenden?
//
// A text is everything after the first tab; "\n" in it is a line break,
// "\t" a tab and "\\" a backslash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "texts/jet/JetResult.h"
#include "texts/jet/JetWriter.h"

struct LanguageSource {
    std::u16string language;
    int32_t code = 0;
    std::vector<std::pair<int32_t, std::u16string>> texts;  // in source order
};

// Parses one source; errors name `fileName` and the line.
jet::Result<LanguageSource> ParseLanguageSource(std::string_view content, const std::string& fileName);

// The numbers of `source` that the program reads and it lacks, and those
// it has that the program does not read.
std::vector<int32_t> MissingTextNumbers(const LanguageSource& source);
std::vector<int32_t> UnknownTextNumbers(const LanguageSource& source);

struct LanguageDatabaseContent {
    std::u16string appName = u"ZEMTA Lumidor";
    std::u16string version = u"1.1";
    std::u16string dataVersion;
    std::vector<LanguageSource> languages;
};

// The tables Version (AppName, Version, DataVersion), Languages (Language,
// Language-Code) and Texts (Language-Code, ID, Text), texts in source
// order, language after language.
std::vector<jet::NewTable> LanguageTables(const LanguageDatabaseContent& content);

// The complete file, protected with the program's database password.
jet::Result<std::vector<uint8_t>> WriteLanguageDatabase(const LanguageDatabaseContent& content);
