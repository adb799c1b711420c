// What other programs and the program's own windows exchange with a running
// Lumidor: the private window messages of each window with their values,
// the registered message names, the main window's title and commands, and
// the single-instance mutex. Windows-free, so that the program, its helper
// lumidor-send and the tests share one definition.
#pragma once

namespace protocol {

// WM_USER of the Windows headers.
inline constexpr unsigned kWmUser = 0x0400;

// Main window ("ZEMTA Lumidor").
inline constexpr unsigned kMsgTrayNotify = kWmUser + 100;      // the tray icon's callback
inline constexpr unsigned kMsgSetClickAction = kWmUser + 101;  // wParam: click action code; answers 1
inline constexpr unsigned kMsgAskQuit = kWmUser + 102;         // the quit question; answers 1
inline constexpr unsigned kMsgSetValue = kWmUser + 103;        // wParam: SetValueWhat, lParam: value; answers 1

// wParam of kMsgSetValue. No range check by the receiver.
enum SetValueWhat : int {
    SetValueDwellTime = 1,  // AutoClickTime in ms
    SetValueTolerance = 2,  // CursorMoveRange in pixels
    SetValueZoom = 3,       // zoom step in force (not saved)
};

// WM_COMMAND ids of the main window (also the tray menu's items).
inline constexpr unsigned kCmdOpenConfiguration = 40001;
inline constexpr unsigned kCmdQuit = 40003;

// Engine window: perform the click action in wParam at the pointer now.
inline constexpr unsigned kMsgPerformAction = kWmUser + 100;

// Menu window: the engine's drag state changed.
inline constexpr unsigned kMsgDragStateChanged = kWmUser + 100;

// Picture buttons of the menu.
inline constexpr unsigned kMsgButtonHoverStart = kWmUser + 100;  // a button to itself
inline constexpr unsigned kMsgButtonEntered = kWmUser + 101;     // to the menu, wParam: button id
inline constexpr unsigned kMsgButtonLeft = kWmUser + 102;        // to the menu, wParam: button id

// Registered window messages.
inline constexpr wchar_t kExternClickMessage[] = L"ExternClick";  // posted to the main window: click now
inline constexpr wchar_t kExternSetupMessage[] = L"ExternSetup";  // posted to the Quillon program's window
inline constexpr wchar_t kTaskbarCreatedMessage[] = L"TaskbarCreated";

// The running instance is found by a top-level window whose title begins
// with this text; its main window carries exactly this title.
inline constexpr wchar_t kMainWindowTitle[] = L"ZEMTA Lumidor";
// Title prefix of the Quillon companion program's window.
inline constexpr wchar_t kQuillonWindowTitle[] = L"ZEMTA Quillon";
// Name of the single-instance mutex (no namespace prefix).
inline constexpr wchar_t kSingleInstanceMutex[] = L"ZEMTA Lumidor";

}  // namespace protocol
