#include "texts/TextTable.h"

#include <windows.h>

#include "app/AppState.h"
#include "config/MsgBox.h"

TextTable g_TextTable;

const std::wstring& GetText(int number) { return g_TextTable.Get(number); }

int LoadLanguageTexts(const std::wstring& languageName) {
    const LanguageLoadResult loaded = LoadLanguageTexts(g_TextTable, SystemInfo.ProgramFolder, languageName);
    for (const LanguageMessage& message : loaded.messages) {
        if (message.box == MessageBoxKind::Own)
            ShowMsgBox(message.text, 0, 0);
        else
            ::MessageBoxW(nullptr, message.text.c_str(), L"Lumidor", MB_OK | MB_ICONEXCLAMATION);
    }
    return loaded.result;
}
