// Loading and saving the settings record: SETTINGS2.DAT and Lumidor.ini in
// the user files folder, read and written key by key through the Windows
// profile functions, and the import of SETTINGS.DAT of earlier versions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/OldSettings.h"

inline constexpr wchar_t kSettingsFileName[] = L"SETTINGS2.DAT";
inline constexpr wchar_t kOptionsFileName[] = L"Lumidor.ini";
inline constexpr wchar_t kOldSettingsFileName[] = L"SETTINGS.DAT";
// The name of the old file in the folder that older installations used.
inline constexpr wchar_t kOldFolderSettingsFileName[] = L"Settings.dat";
// Shown when a key cannot be written.
inline constexpr wchar_t kCouldNotWrite[] = L"Could not write";
// Text number of the message about a settings file that is there but
// cannot be opened; "%s" is its path.
inline constexpr int kCannotOpenSettingsText = 2021;
// A save writes into a file of this name beside the file first.
inline constexpr wchar_t kSaveCopySuffix[] = L".saving";
// Text number of the question whether to keep the stored settings after
// an update.
inline constexpr int kKeepSettingsQuestion = 2019;

// Where the settings files report a failed write: the main window hands
// over the program's own message box. Until then nothing is shown.
using SettingsMessageFn = void (*)(const std::wstring& text);
void SetSettingsMessageBox(SettingsMessageFn show);

// Called after each key a save has written, with the number of keys
// written so far; for tests that cut a save off at a known point.
using ProfileWriteObserver = void (*)(size_t keysWritten);
void SetProfileWriteObserver(ProfileWriteObserver observer);

// The load sequence; always completes. A settings or options file that is
// there but cannot be opened is reported once, the defaults stand in for
// it, and it is not written in this run.
void LoadSettings();

// Reads SETTINGS2.DAT into the record; false when the file is not there.
// After an update (UpdateCode 1) the user is asked first whether to keep
// the stored settings; No writes the record as it stands and reads nothing.
bool ReadSettingsFile();
// Writes the 72 keys of SETTINGS2.DAT from the record into a copy beside
// the file, checks the copy on disk and puts it in the file's place in one
// step. Any failure shows "Could not write" once and leaves the file as it
// was.
void WriteSettingsFile();

// Reads Lumidor.ini into the record, or creates it from the record when it
// is not there. An existing file is never written.
void ReadOptionsFile();
// Writes the 7 keys of Lumidor.ini the same way as WriteSettingsFile.
void WriteOptionsFile();

// Takes SETTINGS.DAT of an earlier version into the record, moving it out
// of the old settings folder first when it is only there. Every failure
// leaves the record as it was, without a message.
void ImportOldSettings();
// The layout version and size of an old settings file; none when it cannot
// be opened or its first four bytes cannot be read.
std::optional<OldSettings::Probe> ProbeOldSettingsFile(const std::wstring& path);

