/*
 * Defines the shared state with its start values: start-up pending and zoom step 5, all else zero,
 * false or empty.
 */
#include "base/AppState.h"

int g_ClickAction = 0;
int g_PrevClickAction = 0;
Rect g_MenuArea{};
std::atomic<bool> g_bStartupPending{true};
bool g_bNoAutoClick = false;
bool g_bCompanionVariant = false;
bool g_bQuillonVariant = false;
bool g_SetupOpen = false;
bool g_DwellInSetup = false;
bool g_OnlySwitchBox = false;
bool g_MsgBoxOpen = false;
int g_CurrentZoom = 5;
std::atomic<unsigned char> g_SwitchInput{0};
SystemInfoRecord SystemInfo;
