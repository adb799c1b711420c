// Loading and saving the settings record.
#pragma once

// The load sequence; always completes.
void LoadSettings();
// Writes the settings file from the record.
void WriteSettingsFile();
