// libFuzzer target: the Jet 4 reader and the language text load on
// arbitrary bytes. Built by tests/fuzz/CMakeLists.txt, run by fuzz.sh.
//
// The input is padded with zeros to whole 4096-byte pages before it is
// read, so that a mutation that changes the length still reaches the
// catalog and the tables instead of stopping at the page-size check. The
// file's own password is given to the reader, so that mutated inputs get
// past the password check; the load of the texts then runs with the
// program's password like at start-up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "texts/LanguageTexts.h"
#include "texts/jet/JetFormat.h"
#include "texts/jet/JetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t pages = (size + jet::kPageSize - 1) / jet::kPageSize;
    std::vector<uint8_t> bytes(pages * jet::kPageSize, 0);
    std::copy(data, data + size, bytes.begin());
    std::u16string password;
    if (!bytes.empty()) {
        std::vector<uint8_t> header(bytes.begin(), bytes.begin() + jet::kPageSize);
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
    const LanguageLoadResult r = LoadLanguageTextsFromBytes(table, std::move(bytes), L"LANGUAGE.DAT", L"deutsch");
    // A failed load always says why.
    if (r.result != 0 && r.messages.empty()) __builtin_trap();
    return 0;
}
