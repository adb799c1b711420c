#include "settings/SettingsFiles.h"

#include "app/AppState.h"
#include "settings/Settings.h"

// Placeholder until the settings files exist: the options file and the
// settings file are neither read nor written, so the record keeps its
// defaults; the rest of the load sequence is the real one.
static void ReadOptionsFile() {}
static bool ReadSettingsFile() { return true; }
static void ImportOldSettings() {}

void LoadSettings() {
    g_Settings.SetDefaults();
    ReadOptionsFile();
    if (!ReadSettingsFile()) {
        ImportOldSettings();
        WriteSettingsFile();
    }
    g_Settings.ValidateSettings();
    g_Settings.ComputeEffectiveViewMode(g_bCompanionVariant);
}

void WriteSettingsFile() {}
