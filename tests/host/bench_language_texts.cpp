// Cost of loading the 70 texts of one language from LANGUAGE.DAT, as the
// main window does once at start-up: from the file's bytes (open, password,
// catalog, three tables) and from the file itself.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "texts/LanguageTexts.h"

namespace {

// An unopenable file yields no bytes, so an empty vector stands for a missing LANGUAGE.DAT.
std::vector<uint8_t> DatabaseBytes()
{
    std::ifstream in(LUMIDOR_LANGUAGE_DB, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is read once, outside the timed loop, so only opening and parsing the bytes is timed;
// each iteration fills a fresh TextTable.
void BM_LoadFromBytes(benchmark::State& state, const wchar_t* language)
{
    const std::vector<uint8_t> bytes = DatabaseBytes();
    if (bytes.empty()) {
        state.SkipWithError("LANGUAGE.DAT of the build not found");
        return;
    }
    for (auto _ : state) {
        TextTable table;
        const LanguageLoadResult r = LoadLanguageTextsFromBytes(table, bytes, L"LANGUAGE.DAT", language);
        // A nonzero result ends the run as an error instead of timing loads that fail.
        if (r.result != 0) {
            state.SkipWithError("loading failed");
            break;
        }
        // Passing the data of one loaded text to DoNotOptimize keeps the load's result in use so
        // the compiler cannot drop the work.
        benchmark::DoNotOptimize(table.Get(2020).data());
    }
    // The counters give the number of texts and the file size next to the timing.
    state.counters["texts"] = static_cast<double>(kTextNumbers.size());
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK_CAPTURE(BM_LoadFromBytes, deutsch, L"deutsch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadFromBytes, english, L"english")->Unit(benchmark::kMicrosecond);

void BM_LoadFromFile(benchmark::State& state)
{
    // Unlike BM_LoadFromBytes, each iteration starts from the folder of the built file, ended with
    // the platform separator, so the cost of reading the file is timed too.
    std::wstring folder = std::filesystem::path(LUMIDOR_LANGUAGE_DB).parent_path().wstring();
    folder.push_back(std::filesystem::path::preferred_separator);
    for (auto _ : state) {
        TextTable table;
        const LanguageLoadResult r = LoadLanguageTexts(table, folder, L"deutsch");
        if (r.result != 0) {
            state.SkipWithError("loading failed");
            break;
        }
        benchmark::DoNotOptimize(table.Get(2020).data());
    }
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
