; The Windows installer: kelpo.exe and kelpo-cli.exe, a Start-menu shortcut, the .pcf file type
; opening in Kelpo, and an uninstaller that takes all of it away again.
; makensis -DKELPO_EXE=... -DKELPO_CLI_EXE=... -DKELPO_UNINSTALL_EXE=... -DKELPO_ICON=...
;          -DKELPO_TERMS=... -DKELPO_WELCOME_BITMAP=... -DKELPO_VERSION=... -DOUTFILE=...
Unicode true
; A 64-bit installer for the 64-bit programs; it also runs where no 32-bit Windows layer is.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Quillmesh Kelpo"
!define PROG_ID "Quillmesh.Kelpo.pcf"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuillmeshKelpo"
; Tells Explorer that file associations changed.
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${PRODUCT} ${KELPO_VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
Icon "${KELPO_ICON}"
UninstallIcon "${KELPO_ICON}"
BrandingText "${PRODUCT} ${KELPO_VERSION}"

!define MUI_ICON "${KELPO_ICON}"
!define MUI_UNICON "${KELPO_ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${KELPO_WELCOME_BITMAP}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Setup will install $(^NameDA) on this computer: the Kelpo window, \
    kelpo.exe, and its command-line tool, kelpo-cli.exe.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "The terms on which $(^NameDA) is given to you:"
!insertmacro MUI_PAGE_LICENSE "${KELPO_TERMS}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartKelpo
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${KELPO_VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${KELPO_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright 2026 the Quillmesh project"

; Waits while a program of the install runs from $INSTDIR, asking the user to close it. Windows
; refuses to open a running program's file for writing (error 32), and the open changes
; nothing. Cancel, and silent mode, which cannot ask, end the run with exit code 2 before
; anything is changed.
!macro WaitForProgramToClose FILE
    ${Do}
        System::Call 'kernel32::CreateFileW(w "$INSTDIR\${FILE}", i 0x40000000, i 0, p 0, i 3, \
            i 0, p 0) p .r1 ?e'
        Pop $2
        ${If} $1 P<> -1
            System::Call 'kernel32::CloseHandle(p r1)'
            ${Break}
        ${ElseIf} $2 <> 32
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running (${FILE}). Close \
            it, then click Retry." /SD IDCANCEL IDRETRY +3
            SetErrorLevel 2
            Abort
    ${Loop}
!macroend

!macro WaitForKelpoToClose
    !insertmacro WaitForProgramToClose "kelpo.exe"
    !insertmacro WaitForProgramToClose "kelpo-cli.exe"
!macroend

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; The installer runs with administrator rights, which Kelpo would inherit; Explorer starts it
; with the user's own.
Function StartKelpo
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\kelpo.exe"'
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Install"
    ; An install over a running Kelpo could not replace it.
    !insertmacro WaitForKelpoToClose

    ; The outermost folder that this install makes, which uninstall.exe removes again once it
    ; is empty; an install into a folder that is there already adds none.
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $0 "$INSTDIR"
        ${Do}
            ${GetParent} $0 $1
            ${If} $1 == ""
            ${OrIf} ${FileExists} "$1\*.*"
                ${Break}
            ${EndIf}
            StrCpy $0 $1
        ${Loop}
        WriteRegStr HKLM "${UNINSTALL_KEY}" "AddedFolder" $0
    ${EndIf}
    SetOutPath "$INSTDIR"
    File "/oname=kelpo.exe" "${KELPO_EXE}"
    File "/oname=kelpo-cli.exe" "${KELPO_CLI_EXE}"
    ; uninstall.exe waits for the NSIS uninstaller, uninstall.dat, and then removes both.
    File "/oname=uninstall.exe" "${KELPO_UNINSTALL_EXE}"
    WriteUninstaller "$INSTDIR\uninstall.dat"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kelpo.exe" "" "$INSTDIR\kelpo.exe" 0

    WriteRegStr HKCR ".pcf" "" "${PROG_ID}"
    WriteRegStr HKCR "${PROG_ID}" "" "Poser Coded Figure"
    WriteRegStr HKCR "${PROG_ID}\DefaultIcon" "" "$INSTDIR\kelpo.exe,0"
    WriteRegStr HKCR "${PROG_ID}\shell\open\command" "" '"$INSTDIR\kelpo.exe" "%1"'

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${KELPO_VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the Quillmesh project"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelpo.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    !insertmacro WaitForKelpoToClose
    ; Kelpo may have been started again since: then nothing else is removed either, and the
    ; uninstaller stays to be run again.
    ClearErrors
    Delete "$INSTDIR\kelpo.exe"
    Delete "$INSTDIR\kelpo-cli.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "$(^NameDA) could not be removed from $INSTDIR." /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    ; uninstall.exe removes itself, this uninstaller and the folder once this has ended.
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    ; .pcf is left alone if another program has taken it over since.
    ReadRegStr $0 HKCR ".pcf" ""
    StrCmp $0 "${PROG_ID}" 0 +2
        DeleteRegKey HKCR ".pcf"
    DeleteRegKey HKCR "${PROG_ID}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
