// Writes seed inputs for the Jet reader fuzzer into a folder, all made by
// our own writer from the language sources:
//   language.mdb            LANGUAGE.DAT as the build writes it
//   language-memo.mdb       Texts.Text a Memo column, values in chains of
//                           100-byte pieces
//   language-refmaps.mdb    owned-pages maps of the reference kind
//
//     make_jet_seeds FOLDER SOURCE...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/JetCrafting.h"
#include "texts/LanguageDatabase.h"
#include "texts/jet/JetWriter.h"

namespace {

bool Write(const std::string& path, const jet::Result<std::vector<uint8_t>>& bytes)
{
    if (!bytes) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), bytes.error().message.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SOURCE...\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    LanguageDatabaseContent content;
    content.dataVersion = u"fuzz";
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto source = ParseLanguageSource(text.str(), argv[i]);
        if (!in || !source) {
            std::fprintf(stderr, "%s: %s\n", argv[i], source ? "cannot be read" : source.error().message.c_str());
            return 1;
        }
        content.languages.push_back(std::move(source).value());
    }
    jet::WriteOptions referenceMaps;
    referenceMaps.password = std::u16string(kLanguageDatabasePassword);
    referenceMaps.referenceOwnedMaps = true;
    const bool ok = Write(folder + "/language.mdb", WriteLanguageDatabase(content)) &&
                    Write(folder + "/language-memo.mdb",
                          jet_craft::LanguageDatabaseWithMemoTexts(content, {100, 0, false})) &&
                    Write(folder + "/language-refmaps.mdb",
                          jet::WriteDatabase(LanguageTables(content), referenceMaps));
    return ok ? 0 : 1;
}
