// Writes seed inputs for the importer fuzzer into a folder: one file of
// every layout version with non-default values, each both as it is and
// with a leading byte that picks its version for the shaped import.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/OldSettingsFixtures.h"

using namespace old_settings_fixtures;

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteBoth(const std::string& folder, int version, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> shaped;
    shaped.push_back(static_cast<uint8_t>(version));
    shaped.insert(shaped.end(), file.begin(), file.end());
    const std::string name = folder + "/v" + std::to_string(version);
    return Write(name + ".dat", file) && Write(name + "-shaped.dat", shaped);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    Version1Values v1;
    v1.AutoClickTime = 800;
    v1.oldActionFlags = {1, 0, 1, 0, 1};
    v1.bAll2Off = 1;
    v1.bDbl2LClick = 1;
    v1.designName = "Kontrast";
    bool ok = WriteBoth(folder, 0, Version0File(v1).Bytes()) && WriteBoth(folder, 1, Version1File(v1).Bytes());
    for (int version = 2; version <= 6; ++version) {
        Version2Values v;
        v.version = version;
        v.ViewMode = 0;
        v.bPauseMode = 1;
        v.designName = u"Punkte";
        for (size_t k = 0; k < v.keyActions.size(); ++k) {
            v.keyActions[k].VirtualKey = static_cast<uint8_t>(0x41 + k);
            v.keyActions[k].KeyText = u"STRG+A";
        }
        ok = ok && WriteBoth(folder, version, Version2File(v).Bytes());
    }
    if (!ok) {
        std::fprintf(stderr, "could not write the seeds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
