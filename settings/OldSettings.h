// SETTINGS.DAT, the binary settings file of earlier versions: the layout
// version of a file, its accepted size, and the conversion of its contents
// step by step up to layout version 6 and into the settings record.
// Portable: the caller reads the file and supplies the code-page
// conversion of the system.
//
// Every read is bounded by the bytes given and by the field it reads;
// a text without a terminating zero ends at its field's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace OldSettings {

inline constexpr int32_t kNewestVersion = 6;
// A file of this size is version 0 whatever its first four bytes say.
inline constexpr uint64_t kVersion0Size = 26392;
inline constexpr uint64_t kVersion1Size = 13640;
inline constexpr uint64_t kVersion2Size = 27047;  // versions 2 to 5
inline constexpr uint64_t kVersion6Size = 27667;

struct Probe {
    int32_t version = 0;
    uint64_t size = 0;
    friend bool operator==(const Probe&, const Probe&) = default;
};

// The layout version from the file's size and its first bytes; none when
// fewer than four bytes are given.
std::optional<Probe> ProbeHeader(std::span<const uint8_t> firstBytes, uint64_t fileSize);

// The one size a file of this version may have; none for a version
// outside 0 to 6.
std::optional<uint64_t> AcceptedSize(int32_t version);

// How many bytes from the start of a probed file the import uses (only
// the first 13640 of versions 0 and 1); none when the file's size is not
// the accepted size of its version.
std::optional<size_t> BytesToRead(const Probe& probe);

// Text in the system's ANSI code page to UTF-16; none when it cannot be
// converted.
using AnsiDecoder = std::function<std::optional<std::wstring>(std::string_view)>;

// Converts the bytes read from a probed file (exactly BytesToRead of them)
// to layout version 6 and copies the result into the record; the program
// options are not touched. False, with the record unchanged, when the
// bytes do not fit the probe.
//
// Versions 0 and 1 carry no bShowDynamic* and no bRepeatClick: these keep
// their defaults. A version-1 design name that does not fit into 255 UTF-16
// code units (with its terminating zero) leaves the record's DesignName.
bool ImportBytes(const Probe& probe, std::span<const uint8_t> bytes, const AnsiDecoder& decodeAnsi,
                 SettingsRecord& record);

// The same for a whole file in memory: probe, size check and import.
bool ImportFile(std::span<const uint8_t> file, const AnsiDecoder& decodeAnsi, SettingsRecord& record);

}  // namespace OldSettings
