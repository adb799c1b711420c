// libFuzzer target: the Jet 4 reader and the language text load on
// arbitrary bytes. Built with clang, ASan and UBSan by run_jet_fuzz.sh.
//
// The file's own password is given to the reader, so that mutated inputs
// get past the password check into the catalog and the tables; the load
// of the texts then runs with the program's password like at start-up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "texts/LanguageTexts.h"
#include "texts/jet/JetFormat.h"
#include "texts/jet/JetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::u16string password;
    if (size >= jet::kPageSize) {
        std::vector<uint8_t> header(data, data + jet::kPageSize);
        jet::ToggleHeaderMask(header);
        password = jet::DecodePassword(header);
    }
    auto db = jet::Database::Open(bytes, "fuzz.mdb", password);
    if (db.ok()) {
        auto names = db->TableNames();
        if (names.ok()) {
            // Every table, at most 16 of them, with all its columns.
            for (size_t i = 0; i < names->size() && i < 16; ++i) {
                auto table = db->OpenTable((*names)[i]);
                if (table.ok()) {
                    auto rows = table->ReadAllRows();
                    (void)rows;
                }
            }
        }
    }
    TextTable table;
    const LanguageLoadResult r = LoadLanguageTextsFromBytes(table, bytes, L"LANGUAGE.DAT", L"deutsch");
    // A failed load always says why.
    if (r.result != 0 && r.messages.empty()) __builtin_trap();
    return 0;
}
