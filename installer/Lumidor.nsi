; The Lumidor installer. One script makes both installers; makensis runs it
; once per language with these definitions:
;   LANGUAGE_NAME  deutsch or english: the installer's language and the
;                  program language it sets up
;   DIST_DIR       folder holding Lumidor.exe, LumidorRes.dll, LANGUAGE.DAT
;   OUT_FILE       the installer to write
;   ICON_FILE      icon of the installer and the uninstaller
;   VERSION        product version, three numbers

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define MACHINE_KEY "Software\ZEMTA\ZEMTA Lumidor"
!define USER_KEY "Software\ZEMTA\Lumidor"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEMTA Lumidor"
!define USER_FILES_FOLDER "Lumidor User Files"
!define MENU_FOLDER "Lumidor"
!define UNINSTALLER "Uninstall.exe"
; The running program's main window.
!define MAIN_WINDOW_CLASS "#32770"
!define MAIN_WINDOW_TITLE "ZEMTA Lumidor"
; lParam of the end-session messages: closed to replace its files.
!define ENDSESSION_CLOSEAPP 1
!define SYNCHRONIZE 0x00100000
; How long a running Lumidor may take to save and end, in milliseconds.
!define END_WAIT 10000

Name "ZEMTA Lumidor"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\ZEMTA\Lumidor"
RequestExecutionLevel admin
BrandingText "ZEMTA Lumidor ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "ZEMTA Lumidor"
VIAddVersionKey "CompanyName" "ZEMTA"
VIAddVersionKey "FileDescription" "ZEMTA Lumidor Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "ZEMTA"

!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The window titles must not begin with the running program's title: a
; second start of Lumidor with /CLOSE waits until no window with that
; beginning is left.
!if "${LANGUAGE_NAME}" == "deutsch"
    !insertmacro MUI_LANGUAGE "German"
    !define UNINSTALL_LINK "Lumidor entfernen"
    Caption "Lumidor-Installation"
    UninstallCaption "Lumidor entfernen"
    !define ENDING_LUMIDOR "Lumidor wird beendet, die Einstellungen werden gespeichert."
    !define STARTING_LUMIDOR "Lumidor wird wieder gestartet."
    !define STILL_RUNNING "Lumidor läuft noch und lässt sich nicht beenden.$\r$\n$\r$\nBeenden Sie Lumidor (auch in den anderen Benutzerkonten dieses PCs) und wählen Sie dann „Wiederholen“. „Abbrechen“ hört auf, ohne etwas zu ändern."
!else if "${LANGUAGE_NAME}" == "english"
    !insertmacro MUI_LANGUAGE "English"
    !define UNINSTALL_LINK "Uninstall Lumidor"
    Caption "Lumidor Setup"
    UninstallCaption "Uninstall Lumidor"
    !define ENDING_LUMIDOR "Ending Lumidor, saving its settings."
    !define STARTING_LUMIDOR "Starting Lumidor again."
    !define STILL_RUNNING "Lumidor is still running and cannot be ended.$\r$\n$\r$\nClose Lumidor (also in the other user accounts of this PC), then choose Retry. Cancel stops without changing anything."
!else
    !error "LANGUAGE_NAME must be deutsch or english"
!endif

; The program folder of an earlier installation, with its trailing
; backslash; empty on a first installation.
Var PreviousFolder
; 1 when the installation ended a running Lumidor, which it then starts again.
Var LumidorWasRunning

; Ends a Lumidor of this session the way a log-off does, so that it saves
; its settings, and waits for it. Its files must be free afterwards; those
; of a Lumidor in another account's session are not, and then the user is
; asked to end it: Retry looks again, Cancel aborts before anything changed.
!macro END_RUNNING_LUMIDOR UN
Function ${UN}EndRunningLumidor
    StrCpy $LumidorWasRunning 0
    ${Do}
        FindWindow $0 "${MAIN_WINDOW_CLASS}" "${MAIN_WINDOW_TITLE}"
        ${If} $0 != 0
            StrCpy $LumidorWasRunning 1
            DetailPrint "${ENDING_LUMIDOR}"
            System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1) i'
            System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2'
            SendMessage $0 ${WM_QUERYENDSESSION} 0 ${ENDSESSION_CLOSEAPP} $3 /TIMEOUT=${END_WAIT}
            SendMessage $0 ${WM_ENDSESSION} 1 ${ENDSESSION_CLOSEAPP} $3 /TIMEOUT=${END_WAIT}
            ${If} $2 != 0
                System::Call 'kernel32::WaitForSingleObject(p r2, i ${END_WAIT}) i'
                System::Call 'kernel32::CloseHandle(p r2) i'
            ${EndIf}
        ${EndIf}
        StrCpy $1 0
        ${ForEach} $3 0 1 + 1
            ${If} $3 == 0
                StrCpy $4 "$INSTDIR\Lumidor.exe"
            ${Else}
                StrCpy $4 "$INSTDIR\LumidorRes.dll"
            ${EndIf}
            ${If} ${FileExists} $4
                ClearErrors
                FileOpen $5 $4 a
                ${If} ${Errors}
                    StrCpy $1 1
                ${Else}
                    FileClose $5
                ${EndIf}
            ${EndIf}
        ${Next}
        FindWindow $0 "${MAIN_WINDOW_CLASS}" "${MAIN_WINDOW_TITLE}"
        ${If} $0 == 0
        ${AndIf} $1 == 0
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${STILL_RUNNING}" IDRETRY retry
        Abort
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro END_RUNNING_LUMIDOR ""
!insertmacro END_RUNNING_LUMIDOR "un."

Function .onInit
    ReadRegStr $PreviousFolder HKLM "${MACHINE_KEY}" "Directory"
    ; Offer the earlier folder again, unless /D= chose one. The value ends
    ; with a backslash, which $INSTDIR never has.
    ${If} $PreviousFolder != ""
    ${AndIf} $INSTDIR == "$PROGRAMFILES64\ZEMTA\Lumidor"
        StrCpy $INSTDIR $PreviousFolder
        StrCpy $0 $INSTDIR 1 -1
        ${If} $0 == "\"
            StrCpy $INSTDIR $INSTDIR -1
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "Lumidor" SectionProgram
    SectionIn RO
    Call EndRunningLumidor
    SetOutPath "$INSTDIR"
    File "${DIST_DIR}/Lumidor.exe"
    File "${DIST_DIR}/LumidorRes.dll"
    File "${DIST_DIR}/LANGUAGE.DAT"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ; The program reads its folder (with a trailing backslash) and its
    ; language from the machine key.
    WriteRegStr HKLM "${MACHINE_KEY}" "Directory" "$INSTDIR\"
    WriteRegStr HKLM "${MACHINE_KEY}" "Language" "${LANGUAGE_NAME}"

    ; "1" makes the program ask once whether to keep the stored settings.
    ; A first installation writes "0": the program expects the user key.
    ${If} $PreviousFolder != ""
        WriteRegStr HKCU "${USER_KEY}" "UpdateCode" "1"
    ${Else}
        WriteRegStr HKCU "${USER_KEY}" "UpdateCode" "0"
    ${EndIf}
    ; The other accounts: the program compares this stamp with the one in
    ; their user key at its next start there and marks the update itself.
    System::Call 'ole32::CoCreateGuid(g .r0) i'
    WriteRegStr HKLM "${MACHINE_KEY}" "UpdateStamp" $0
    WriteRegStr HKCU "${USER_KEY}" "UpdateStamp" $0

    SetShellVarContext current
    CreateDirectory "$DOCUMENTS\${USER_FILES_FOLDER}"

    ; Shortcuts for every user of the machine; links of an earlier
    ; installation in another language are replaced.
    SetShellVarContext all
    CreateDirectory "$SMPROGRAMS\${MENU_FOLDER}"
    Delete "$SMPROGRAMS\${MENU_FOLDER}\*.lnk"
    CreateShortCut "$SMPROGRAMS\${MENU_FOLDER}\Lumidor.lnk" "$INSTDIR\Lumidor.exe" "" "$INSTDIR\Lumidor.exe" 0
    CreateShortCut "$SMPROGRAMS\${MENU_FOLDER}\${UNINSTALL_LINK}.lnk" "$INSTDIR\${UNINSTALLER}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ZEMTA Lumidor"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "ZEMTA"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumidor.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ${If} $LumidorWasRunning == 1
        DetailPrint "${STARTING_LUMIDOR}"
        Exec '"$INSTDIR\Lumidor.exe"'
    ${EndIf}
SectionEnd

; Removes the program, its shortcuts, the machine key and the autostart
; entries. The user key and the user files folder with the settings stay.
Section "Uninstall"
    Call un.EndRunningLumidor
    Delete "$INSTDIR\Lumidor.exe"
    Delete "$INSTDIR\LumidorRes.dll"
    Delete "$INSTDIR\LANGUAGE.DAT"
    Delete "$INSTDIR\${UNINSTALLER}"

    SetShellVarContext all
    Delete "$SMPROGRAMS\${MENU_FOLDER}\*.lnk"
    RMDir "$SMPROGRAMS\${MENU_FOLDER}"

    DeleteRegKey HKLM "${MACHINE_KEY}"
    DeleteRegKey /ifempty HKLM "Software\ZEMTA"
    DeleteRegValue HKCU "${RUN_KEY}" "Lumidor"
    ; The accounts logged on now have their keys under HKEY_USERS: their
    ; value goes too when it starts this program (quoted, as the program
    ; writes it, or unquoted, as older versions did) or is the empty one the
    ; program leaves when autostart is off. Accounts not logged on keep
    ; theirs; it names a file that is gone.
    StrCpy $0 0
    ${Do}
        ClearErrors
        EnumRegKey $1 HKU "" $0
        ${If} $1 == ""
            ${Break}
        ${EndIf}
        IntOp $0 $0 + 1
        ClearErrors
        ReadRegStr $2 HKU "$1\${RUN_KEY}" "Lumidor"
        ${IfNot} ${Errors}
            ${If} $2 == ""
            ${OrIf} $2 == "$INSTDIR\Lumidor.exe"
            ${OrIf} $2 == '"$INSTDIR\Lumidor.exe"'
                DeleteRegValue HKU "$1\${RUN_KEY}" "Lumidor"
            ${EndIf}
        ${EndIf}
    ${Loop}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; Last, so that a caller may wait for the folder to go.
    RMDir "$INSTDIR"
SectionEnd
