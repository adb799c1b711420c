// Build-time tool (host) for the start-up tests under Wine: writes language
// databases that differ from the real LANGUAGE.DAT in one point each, so
// that a start of Lumidor.exe can meet every way the texts fail to load.
//
//     make_startup_language_dbs OUTPUT_FOLDER SOURCE...
//
// Writes into OUTPUT_FOLDER:
//   version-1.10.DAT   Version "1.10" instead of "1.1"
//   appname-case.DAT   AppName "ZEMTA LUMIDOR"
//   without-2020.DAT   every language lacks text number 2020
//   no-texts.DAT       one more language, "ohne Texte" (code 9), without a
//                      single row in Texts
//   empty-pieces.DAT   Texts.Text a Memo column, and the value of every row
//                      the same chain of 100,000 pieces without data before
//                      the text: a crafted file that made the load walk
//                      14 million pointers
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/JetCrafting.h"
#include "texts/LanguageDatabase.h"

namespace {

bool WriteBytes(const std::filesystem::path& file, const jet::Result<std::vector<uint8_t>>& bytes) {
    if (!bytes) {
        std::cerr << file.string() << ": " << bytes.error().message << "\n";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
        std::cerr << file.string() << ": cannot be written\n";
        return false;
    }
    return true;
}

bool Write(const std::filesystem::path& file, const LanguageDatabaseContent& content) {
    return WriteBytes(file, WriteLanguageDatabase(content));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_startup_language_dbs OUTPUT_FOLDER SOURCE...\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    LanguageDatabaseContent base;
    base.dataVersion = u"1.1.0";
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto source = ParseLanguageSource(text.str(), argv[i]);
        if (!in || !source) {
            std::cerr << argv[i] << ": " << (source ? "cannot be read" : source.error().message) << "\n";
            return 1;
        }
        base.languages.push_back(std::move(source).value());
    }

    LanguageDatabaseContent version = base;
    version.version = u"1.10";

    LanguageDatabaseContent appName = base;
    appName.appName = u"ZEMTA LUMIDOR";

    LanguageDatabaseContent without2020 = base;
    for (LanguageSource& language : without2020.languages)
        std::erase_if(language.texts, [](const auto& text) { return text.first == 2020; });

    LanguageDatabaseContent noTexts = base;
    noTexts.languages.push_back(LanguageSource{u"ohne Texte", 9, {}});

    const bool ok = Write(folder / "version-1.10.DAT", version) && Write(folder / "appname-case.DAT", appName) &&
                    Write(folder / "without-2020.DAT", without2020) && Write(folder / "no-texts.DAT", noTexts) &&
                    WriteBytes(folder / "empty-pieces.DAT",
                               jet_craft::LanguageDatabaseWithMemoTexts(base, {4072, 100000, true}));
    return ok ? 0 : 1;
}
