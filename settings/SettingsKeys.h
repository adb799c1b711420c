// The keys of the settings file SETTINGS2.DAT and of the program options
// file Lumidor.ini, in the order in which they are written, with the text
// form of each value. Portable: the profile functions that move the texts
// in and out of the files are the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

// How a value is written and read back.
enum class ValueForm {
    Fixed,       // a constant text, written and never read
    Integer,     // decimal, read like _wtoi
    Flag,        // written "1" for any nonzero value, else "0"; read as 1 or 0
    Number,      // written as stored (ActionEnabled); read as 1 or 0
    OptionFlag,  // written "1" or "0"; read as a plain integer, unconverted
    VirtualKey,  // written as a signed 8-bit number; read through its low 8 bits
    Text,        // written and read unchanged
};

struct SettingsFileKey {
    std::wstring_view section;
    std::wstring name;            // "AutoClickTime", "ActionEnabled_3", "VirtualKey_5"
    ValueForm form = ValueForm::Integer;
    std::wstring_view fixedText;  // the value of a Fixed key

    // Where the value lives in the record. A key action field is the
    // member of KeyActions[keyAction] (VirtualKey keys need no member);
    // ActionEnabled keys use actionIndex.
    int32_t SettingsRecord::*recordInt = nullptr;
    std::wstring SettingsRecord::*recordText = nullptr;
    int actionIndex = -1;
    int keyAction = -1;
    int32_t KeyActionRecord::*keyInt = nullptr;
    std::wstring KeyActionRecord::*keyText = nullptr;
};

inline constexpr std::wstring_view kSectionVersion = L"VERSION";
inline constexpr std::wstring_view kSectionCommon = L"COMMON";
inline constexpr std::wstring_view kSectionKeys = L"KEYS";
inline constexpr std::wstring_view kAppNameValue = L"ZEMTA Lumidor";
inline constexpr std::wstring_view kAppVersionValue = L"8.12";

// Longest value the readers take from a file; the rest of a longer value
// is cut off.
inline constexpr size_t kProfileValueLimit = 255;

// The 72 keys of SETTINGS2.DAT: VERSION (2), COMMON (35), then KEYS with
// the seven keys of key action 1, those of key action 2, and so on (35).
const std::vector<SettingsFileKey>& SettingsFileKeys();
// The 7 keys of Lumidor.ini: VERSION (2) and COMMON (5).
const std::vector<SettingsFileKey>& OptionsFileKeys();

// The text written for a key from the record.
std::wstring FormatSettingsValue(const SettingsFileKey& key, const SettingsRecord& record);

// Stores a value read from a file into the record. An empty value, and
// any value of a Fixed key, leaves the record as it is.
void ApplySettingsValue(const SettingsFileKey& key, std::wstring_view value, SettingsRecord& record);

// "%s_%d": a stem and a number, the name of a numbered key.
std::wstring NumberedKeyName(std::wstring_view stem, int number);
