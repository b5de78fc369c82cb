; The Windows installer: kelpo.exe and kelpo-cli.exe for all users or just for the user running
; it, a Start-menu shortcut, an entry in Apps, the .pcf file type if the user wants Kelpo to open
; it, and an uninstaller that removes what was added and gives .pcf back to what it was before.
; makensis -DKELPO_EXE=... -DKELPO_CLI_EXE=... -DKELPO_UNINSTALL_EXE=... -DKELPO_ICON=...
;          -DKELPO_TERMS=... -DKELPO_PICTURES=... -DKELPO_VERSION=... -DOUTFILE=...
Unicode true
; Drawn by Windows at the screen's scale, its text sharp; its pictures are made for that scale.
ManifestDPIAware true
; A 64-bit installer for the 64-bit programs; it also runs where no 32-bit Windows layer is.
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Quillmesh Kelpo"
!define PUBLISHER "the Quillmesh project"
!define PROG_ID "Quillmesh.Kelpo.pcf"
; Under HKLM for all users, under HKCU for one: SHCTX is the one that SetShellVarContext chose.
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuillmeshKelpo"
; Tells Explorer that file associations changed.
!define SHCNE_ASSOCCHANGED 0x08000000
; The component list's messages for its check boxes, and how an image is loaded.
!define TVM_SETIMAGELIST 0x1109
!define TVM_SETITEMHEIGHT 0x111B
!define TVM_GETITEMHEIGHT 0x111C
!define TVSIL_STATE 2
!define IMAGE_BITMAP 0
!define LR_LOADFROMFILE 0x10
!define LR_CREATEDIBSECTION 0x2000
!define ILC_MASK 0x1
!define ILC_COLOR32 0x20

; Administrators install for all users (the default, /AllUsers) or just for themselves
; (/CurrentUser); other users install just for themselves, under their own programs folder, and
; are not asked for rights they do not have.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_USE_PROGRAMFILES64
; A second install in the same mode goes where the first one went, unless another folder is
; chosen, and then moves it there: one copy per mode.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION FolderOfMode
; The uninstaller takes its mode from where it is, not from the user's rights.
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include "${KELPO_PICTURES}/scaled_pictures.nsh"

Name "${PRODUCT} ${KELPO_VERSION}"
OutFile "${OUTFILE}"
Icon "${KELPO_ICON}"
UninstallIcon "${KELPO_ICON}"
BrandingText "${PRODUCT} ${KELPO_VERSION}"

; The folder given with /D=, which the install mode would otherwise replace by its own.
Var FolderOfCommandLine
; Where this mode's install is, if there is one, and where the other mode's is.
Var InstalledFolder
Var OtherModesFolder
; What the folder page says of the folder it offers.
Var FolderPageText
; Which install the uninstaller belongs to: AllUsers, CurrentUser, or none when its install has
; since been moved or replaced, and the folder is only a copy left behind.
Var UninstalledMode
; What the uninstaller's first page says it removes.
Var ConfirmPageText
; The size of a check box in the component list at the screen's scale, and the list of them.
Var CheckSize
Var CheckBoxes

!define MUI_ICON "${KELPO_ICON}"
!define MUI_UNICON "${KELPO_ICON}"
; The pictures for 100 %; those for the screen's scale replace them (ExtractScaledPictures), and
; each is shown as it was made.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${KELPO_PICTURES}/welcome-100.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP_STRETCH NoStretchNoCropNoAlign
!define MUI_COMPONENTSPAGE_CHECKBITMAP "${KELPO_PICTURES}/checks-100.bmp"
!define MUI_ABORTWARNING

; Each program on a line of its own, which no line break parts.
!define MUI_WELCOMEPAGE_TEXT "Setup will install $(^NameDA) on this computer:$\r$\n$\r$\n\
    kelpo.exe, the Kelpo window$\r$\nkelpo-cli.exe, its command-line tool$\r$\n$\r$\n$_CLICK"
!define MUI_PAGE_CUSTOMFUNCTION_PRE ExtractScaledPictures
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "The terms on which $(^NameDA) is given to you:"
!insertmacro MUI_PAGE_LICENSE "${KELPO_TERMS}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_PRE DescribeFolder
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolder
!define MUI_DIRECTORYPAGE_TEXT_TOP "$FolderPageText"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ScaleCheckBoxes
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartKelpo
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$ConfirmPageText"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${KELPO_VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${KELPO_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright 2026 the Quillmesh project"

; Waits while a program of the install runs from $INSTDIR, asking the user to close it. Windows
; refuses to open a running program's file for writing (error 32), and the open changes
; nothing. Cancel, and silent mode, which cannot ask, end the run with exit code 2 before
; anything is changed.
!macro WaitForProgramToClose FOLDER FILE
    ${Do}
        System::Call 'kernel32::CreateFileW(w "${FOLDER}\${FILE}", i 0x40000000, i 0, p 0, i 3, \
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

!macro WaitForKelpoToClose FOLDER
    !insertmacro WaitForProgramToClose "${FOLDER}" "kelpo.exe"
    !insertmacro WaitForProgramToClose "${FOLDER}" "kelpo-cli.exe"
!macroend

; Removes this mode's copy from $InstalledFolder, where it was before it moves to $INSTDIR: its
; programs and uninstaller, then that folder and the folders above it that its install made, each
; once empty. Its keys and its shortcut are this install's, written anew; what it kept aside of
; .pcf stays kept, for the uninstall to give back.
Function RemoveMovedCopy
    ClearErrors
    Delete "$InstalledFolder\kelpo.exe"
    Delete "$InstalledFolder\kelpo-cli.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} could not be removed from $InstalledFolder, to \
            be installed in $INSTDIR instead." /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    Delete "$InstalledFolder\uninstall.exe"
    Delete "$InstalledFolder\uninstall.dat"
    ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "AddedFolder"
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "AddedFolder"
    ${If} $1 == ""
        StrCpy $1 $InstalledFolder
    ${EndIf}
    StrLen $2 $1
    StrCpy $0 $InstalledFolder
    ${Do}
        ClearErrors
        RMDir $0
        ${If} ${Errors}
        ${OrIf} $0 == $1
            ${Break}
        ${EndIf}
        ${GetParent} $0 $0
        StrCpy $3 $0 $2
        ${IfThen} $3 != $1 ${|} ${Break} ${|}
    ${Loop}
FunctionEnd

; Gives .pcf back to what opened it before Kelpo took it: the default kept aside, or none.
; Left alone when another program has taken .pcf since.
!macro GiveBackPcf UN
Function ${UN}GiveBackPcf
    ReadRegStr $0 SHCTX "${CLASSES}\.pcf" ""
    ${If} $0 == "${PROG_ID}"
        ClearErrors
        ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "PcfDefaultBefore"
        ${If} ${Errors}
            DeleteRegValue SHCTX "${CLASSES}\.pcf" ""
        ${Else}
            WriteRegStr SHCTX "${CLASSES}\.pcf" "" $1
        ${EndIf}
    ${EndIf}
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "PcfDefaultBefore"
FunctionEnd
!macroend
!insertmacro GiveBackPcf ""
!insertmacro GiveBackPcf "un."

; Notes in the uninstall key that KEY is made by this install, so that the uninstaller removes
; it, once empty, and no key that was there before.
!macro NoteNewKey KEY NOTE
    ClearErrors
    EnumRegKey $0 SHCTX "${KEY}" 0
    ${If} ${Errors}
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${NOTE}" 1
    ${EndIf}
!macroend

Function .onInit
    SetRegView 64
    StrCpy $FolderOfCommandLine $INSTDIR
    !insertmacro MULTIUSER_INIT
FunctionEnd

; The folder for the mode just chosen: the one /D= gave, or else where this mode's install is, or
; the mode's own (MultiUser's choice).
Function FolderOfMode
    ${If} $FolderOfCommandLine != ""
        StrCpy $INSTDIR $FolderOfCommandLine
    ${EndIf}
    ${If} $MultiUser.InstallMode == "AllUsers"
        ReadRegStr $InstalledFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $OtherModesFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${Else}
        ReadRegStr $InstalledFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $OtherModesFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
FunctionEnd

Function DescribeFolder
    ${If} $InstalledFolder == ""
        StrCpy $FolderPageText "Setup will install $(^NameDA) in the following folder. To install \
            in a different folder, click Browse and select another folder. $(^ClickNext)"
    ${Else}
        StrCpy $FolderPageText "$(^NameDA) is installed in the following folder, where Setup \
            will update it. To move it to a different folder, click Browse and select another \
            folder: Setup then removes it from this one. $(^ClickNext)"
    ${EndIf}
FunctionEnd

; Whether $INSTDIR holds the other mode's install, which an install there would overwrite, and
; whose uninstall would then remove this one's programs: if so, the user is told, and $0 is 1.
Function IsFolderOfOtherMode
    StrCpy $0 0
    ${If} $OtherModesFolder != ""
    ${AndIf} $OtherModesFolder == $INSTDIR
        ${If} $MultiUser.InstallMode == "AllUsers"
            StrCpy $1 "just for you"
        ${Else}
            StrCpy $1 "for all users"
        ${EndIf}
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(^NameDA) is installed in $INSTDIR $1 already. \
            Choose another folder." /SD IDOK
        StrCpy $0 1
    ${EndIf}
FunctionEnd

Function CheckFolder
    Call IsFolderOfOtherMode
    ${IfThen} $0 = 1 ${|} Abort ${|}
FunctionEnd

; The pictures of SCALE, if none larger were taken and the screen's dots per inch, in $0, are at
; least those they are made for.
!macro PicturesAtScale SCALE DPI CHECK_SIZE
    ${If} $CheckSize == ""
    ${AndIf} $0 >= ${DPI}
        File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${KELPO_PICTURES}/welcome-${SCALE}.bmp"
        File "/oname=$PLUGINSDIR\checks.bmp" "${KELPO_PICTURES}/checks-${SCALE}.bmp"
        StrCpy $CheckSize ${CHECK_SIZE}
    ${EndIf}
!macroend

; The pictures of the largest scale that the screen's is not below, where the welcome and finish
; pages load theirs from (those of 100 % until then); those of 100 % on a screen of less.
Function ExtractScaledPictures
    System::Call 'user32::GetDC(p 0) p .r1'
    ; LOGPIXELSX
    System::Call 'gdi32::GetDeviceCaps(p r1, i 88) i .r0'
    System::Call 'user32::ReleaseDC(p 0, p r1)'
    StrCpy $CheckSize ""
    !insertmacro ForEachPictureScale PicturesAtScale
    ${IfThen} $CheckSize == "" ${|} StrCpy $CheckSize 16 ${|}
FunctionEnd

; The component list's check boxes at the screen's scale, in place of the list's own of 100 %, and
; its lines high enough for them.
Function ScaleCheckBoxes
    ${If} $CheckSize > 16
        ; The page, and its list.
        FindWindow $0 "#32770" "" $HWNDPARENT
        GetDlgItem $0 $0 1032
        ${If} $CheckBoxes == ""
            ; As the list makes its own: magenta is clear.
            System::Call 'comctl32::ImageList_Create(i $CheckSize, i $CheckSize, \
                i ${ILC_COLOR32}|${ILC_MASK}, i 6, i 0) p .r2'
            System::Call 'user32::LoadImageW(p 0, w "$PLUGINSDIR\checks.bmp", i ${IMAGE_BITMAP}, \
                i 0, i 0, i ${LR_LOADFROMFILE}|${LR_CREATEDIBSECTION}) p .r3'
            System::Call 'comctl32::ImageList_AddMasked(p r2, p r3, i 0xFF00FF)'
            System::Call 'gdi32::DeleteObject(p r3)'
            StrCpy $CheckBoxes $2
        ${EndIf}
        SendMessage $0 ${TVM_SETIMAGELIST} ${TVSIL_STATE} $CheckBoxes
        SendMessage $0 ${TVM_GETITEMHEIGHT} 0 0 $1
        ${If} $1 < $CheckSize
            SendMessage $0 ${TVM_SETITEMHEIGHT} $CheckSize 0
        ${EndIf}
    ${EndIf}
FunctionEnd

; An install for all users runs with administrator rights, which Kelpo would inherit; Explorer
; starts it with the user's own.
Function StartKelpo
    ${If} $MultiUser.Privileges == "Admin"
        Exec '"$WINDIR\explorer.exe" "$INSTDIR\kelpo.exe"'
    ${Else}
        Exec '"$INSTDIR\kelpo.exe"'
    ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecProgram
    SectionIn RO
    Call IsFolderOfOtherMode
    ${If} $0 = 1
        SetErrorLevel 2
        Abort
    ${EndIf}
    ; An install over a running Kelpo could not replace it, nor could a move remove it.
    !insertmacro WaitForKelpoToClose $INSTDIR
    ${If} $InstalledFolder != ""
    ${AndIf} $InstalledFolder != $INSTDIR
        !insertmacro WaitForKelpoToClose $InstalledFolder
        Call RemoveMovedCopy
    ${EndIf}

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
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "AddedFolder" $0
    ${EndIf}
    SetOutPath "$INSTDIR"
    File "/oname=kelpo.exe" "${KELPO_EXE}"
    File "/oname=kelpo-cli.exe" "${KELPO_CLI_EXE}"
    ; uninstall.exe waits for the NSIS uninstaller, uninstall.dat, and then removes both.
    File "/oname=uninstall.exe" "${KELPO_UNINSTALL_EXE}"
    WriteUninstaller "$INSTDIR\uninstall.dat"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kelpo.exe" "" "$INSTDIR\kelpo.exe" 0

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${KELPO_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelpo.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1

    ; Kelpo's own type for .pcf files, offered under Open with whether or not it opens them.
    WriteRegStr SHCTX "${CLASSES}\${PROG_ID}" "" "Poser Coded Figure"
    WriteRegStr SHCTX "${CLASSES}\${PROG_ID}\DefaultIcon" "" "$INSTDIR\kelpo.exe,0"
    WriteRegStr SHCTX "${CLASSES}\${PROG_ID}\shell\open\command" "" '"$INSTDIR\kelpo.exe" "%1"'
    !insertmacro NoteNewKey "${CLASSES}\.pcf" "PcfKeyAdded"
    !insertmacro NoteNewKey "${CLASSES}\.pcf\OpenWithProgids" "PcfOpenWithAdded"
    WriteRegNone SHCTX "${CLASSES}\.pcf\OpenWithProgids" "${PROG_ID}"
SectionEnd

Section "Open .pcf files with Kelpo" SecPcf
    ; The default that opened .pcf before is kept aside; if it is Kelpo's already, an earlier
    ; install took it, and what that one kept stays kept.
    ClearErrors
    ReadRegStr $0 SHCTX "${CLASSES}\.pcf" ""
    ${If} ${Errors}
        DeleteRegValue SHCTX "${UNINSTALL_KEY}" "PcfDefaultBefore"
    ${ElseIf} $0 != "${PROG_ID}"
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "PcfDefaultBefore" $0
    ${EndIf}
    WriteRegStr SHCTX "${CLASSES}\.pcf" "" "${PROG_ID}"
SectionEnd

Section "-Registered"
    ; An earlier install took .pcf, and this one is not to open it.
    ${IfNot} ${SectionIsSelected} ${SecPcf}
        Call GiveBackPcf
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The Kelpo window and its tool for the \
        command line, a shortcut in the Start menu and an entry in Apps, where it can be \
        removed again."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPcf} "Double-clicking a .pcf file opens it in \
        Kelpo. What opened .pcf files before opens them again once Kelpo is removed."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The uninstaller removes the install it belongs to, the one whose Apps entry names its folder:
; the one for all users, and then only with administrator rights, or the user's own. A folder
; that neither entry names holds a copy whose install has been moved or replaced since: only its
; files are removed, and nothing of the install that took its place.
Function un.onInit
    SetRegView 64
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $ConfirmPageText "$(^UninstallingText)"
    ${If} $0 == $INSTDIR
        UserInfo::GetAccountType
        Pop $2
        ${If} $2 != "Admin"
            MessageBox MB_OK|MB_ICONSTOP "Removing $(^NameDA) for all users needs administrator \
                rights." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        SetShellVarContext all
        StrCpy $UninstalledMode "AllUsers"
    ${ElseIf} $1 == $INSTDIR
        SetShellVarContext current
        StrCpy $UninstalledMode "CurrentUser"
    ${Else}
        StrCpy $UninstalledMode ""
        StrCpy $ConfirmPageText "The copy of $(^NameDA) in the following folder is no longer the \
            one installed: only its files will be removed, and the installed $(^NameDA) is left \
            as it is. $(^ClickUninstall)"
    ${EndIf}
FunctionEnd

Section "Uninstall"
    !insertmacro WaitForKelpoToClose $INSTDIR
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
    ${If} $UninstalledMode == ""
        Return
    ${EndIf}
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    Call un.GiveBackPcf
    DeleteRegValue SHCTX "${CLASSES}\.pcf\OpenWithProgids" "${PROG_ID}"
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "PcfOpenWithAdded"
    ${If} $0 = 1
        DeleteRegKey /ifempty SHCTX "${CLASSES}\.pcf\OpenWithProgids"
    ${EndIf}
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "PcfKeyAdded"
    ${If} $0 = 1
        DeleteRegKey /ifempty SHCTX "${CLASSES}\.pcf"
    ${EndIf}
    DeleteRegKey SHCTX "${CLASSES}\${PROG_ID}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"

    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
