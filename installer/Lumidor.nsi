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

!define MACHINE_KEY "Software\ZEMTA\ZEMTA Lumidor"
!define USER_KEY "Software\ZEMTA\Lumidor"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEMTA Lumidor"
!define USER_FILES_FOLDER "Lumidor User Files"
!define MENU_FOLDER "Lumidor"
!define UNINSTALLER "Uninstall.exe"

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

!if "${LANGUAGE_NAME}" == "deutsch"
    !insertmacro MUI_LANGUAGE "German"
    !define UNINSTALL_LINK "Lumidor entfernen"
!else if "${LANGUAGE_NAME}" == "english"
    !insertmacro MUI_LANGUAGE "English"
    !define UNINSTALL_LINK "Uninstall Lumidor"
!else
    !error "LANGUAGE_NAME must be deutsch or english"
!endif

; The program folder of an earlier installation, with its trailing
; backslash; empty on a first installation.
Var PreviousFolder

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
SectionEnd

; Removes the program, its shortcuts, the machine key and the autostart
; entry. The user key and the user files folder with the settings stay.
Section "Uninstall"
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
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; Last, so that a caller may wait for the folder to go.
    RMDir "$INSTDIR"
SectionEnd
