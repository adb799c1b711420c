// Build-time tool: writes the language database LANGUAGE.DAT from the text
// sources of texts/lang/ (one file per language).
//
//     make_language_db [--data-version TEXT] OUTPUT SOURCE...
//
// Every source must hold exactly the text numbers the program reads; the
// languages' names and codes must differ. The output is replaced only when
// everything succeeded.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "texts/LanguageDatabase.h"
#include "texts/jet/JetFormat.h"

namespace {

// Prints the usage line and returns exit status 2 for bad arguments, which keeps them apart from
// status 1 for failed sources or writes.
int Usage()
{
    std::cerr << "usage: make_language_db [--data-version TEXT] OUTPUT SOURCE...\n";
    return 2;
}

// Joins the numbers with ", " for error messages; for example {3, 7} gives "3, 7", and an empty
// vector gives an empty string.
std::string List(const std::vector<int32_t>& numbers)
{
    std::string s;
    for (int32_t n : numbers) s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    LanguageDatabaseContent content;
    // Used as the data version when the option is not given.
    content.dataVersion = u"1";
    size_t i = 0;
    // The option is recognized only as the very first argument.
    if (i < args.size() && args[i] == "--data-version") {
        if (i + 1 >= args.size()) return Usage();
        content.dataVersion = jet::Utf8ToUtf16(args[i + 1]);
        i += 2;
    }
    // Requires an output path and at least one source: "--data-version X out" leaves i at 2 with
    // size 3, so it prints usage.
    if (args.size() < i + 2) return Usage();
    const std::filesystem::path output = args[i++];

    for (; i < args.size(); ++i) {
        std::ifstream in(args[i], std::ios::binary);
        if (!in) {
            std::cerr << args[i] << ": cannot be opened\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto source = ParseLanguageSource(text.str(), args[i]);
        if (!source) {
            std::cerr << source.error().message << "\n";
            return 1;
        }
        // Missing numbers, then unknown numbers, then duplicate names or codes are checked, and
        // the first failure exits with status 1 before anything is written.
        if (const auto missing = MissingTextNumbers(source.value()); !missing.empty()) {
            std::cerr << args[i] << ": text numbers missing: " << List(missing) << "\n";
            return 1;
        }
        if (const auto unknown = UnknownTextNumbers(source.value()); !unknown.empty()) {
            std::cerr << args[i] << ": text numbers the program does not read: " << List(unknown) << "\n";
            return 1;
        }
        // Each source is compared only with those already accepted, so every pair is checked once.
        for (const LanguageSource& other : content.languages) {
            if (other.code == source->code || jet::NamesEqual(other.language, source->language)) {
                std::cerr << args[i] << ": language name or code already used by another source\n";
                return 1;
            }
        }
        content.languages.push_back(std::move(source).value());
    }

    auto file = WriteLanguageDatabase(content);
    if (!file) {
        std::cerr << file.error().message << "\n";
        return 1;
    }
    // The database goes to a sibling ".tmp" file first, so the output is not left partly written
    // when writing fails.
    std::filesystem::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
        // The stream state covers both a failed open and a failed write.
        if (!out) {
            std::cerr << temporary.string() << ": cannot be written\n";
            return 1;
        }
    }
    std::error_code ec;
    // Renaming replaces any existing output; on failure the temporary file is left in place.
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::cerr << output.string() << ": cannot be replaced: " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
