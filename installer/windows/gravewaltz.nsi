; Gravewaltz-Setup-<version>.exe: puts Gravewaltz.scr into the 64-bit system
; folder of Windows and the pictures and tunes into C:\Corvantis\Gravewaltz\
; (the folder the saver reads), and registers an uninstaller that takes them
; away again.
;
; Built by installer/windows/installer.cmake:
;   makensis -DGW_VERSION=<x.y> -DGW_VERSION_QUAD=<x.y.0.0> -DGW_PUBLISHER=<maker> -DGW_OUTFILE=<setup.exe>
;            -DGW_SCR=<Gravewaltz.scr> -DGW_PACK=<folder of the pictures and tunes>
;            -DGW_FILES=<nsh with GW_PACK_FILES> -DGW_ICON=<icon.ico>
;            [-DGW_WIZARD_BMP=<164x314 bitmap>] [-DGW_TARGET=amd64-unicode|x86-unicode]
;            gravewaltz.nsi
;
; Command line of the setup program:
;   /S               install without questions (administrators, deployment)
; Command line of the uninstaller ("Uninstall Gravewaltz.exe" in C:\Corvantis\Gravewaltz\):
;   /S               remove without questions; the user's settings stay
;   /REMOVESETTINGS  remove the user's settings too (the box "Also remove my settings")
;
; Nothing is written before the files page starts, so cancelling any page
; before it leaves the computer as it was. The new files first go into a
; staging folder (and the saver beside its final name); only when all of
; them are there does the old version go and the new one take its place.

!ifndef GW_TARGET
  !define GW_TARGET amd64-unicode
!endif
Target ${GW_TARGET}
Unicode true
ManifestSupportedOS all
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include x64.nsh
!include nsDialogs.nsh

; GW_PACK_FILES, GW_PICTURE_COUNT and GW_TUNE_COUNT: the pack, listed by the build.
!include "${GW_FILES}"

!ifndef GW_PUBLISHER
  !error "GW_PUBLISHER (the maker's name, set once by the build) is not given"
!endif
!define GW_NAME "Gravewaltz"
!define GW_CORVANTIS "C:\Corvantis"
!define GW_ASSET_DIR "C:\Corvantis\Gravewaltz"
!define GW_STAGE_DIR "C:\Corvantis\Gravewaltz.setup"
; The 64-bit system folder. A 32-bit setup program sees it only while the
; file-system redirection is off (DisableX64FSRedirection ... EnableX64FSRedirection).
!define GW_SYSTEM64 "$WINDIR\System32"
!define GW_SCR_NAME "Gravewaltz.scr"
!define GW_UNINSTALLER "Uninstall Gravewaltz.exe"
!define GW_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Gravewaltz"
; The user's screen saver, as the system's settings keep it.
!define GW_DESKTOP_KEY "Control Panel\Desktop"
!define GW_SETTINGS_PARENT "Software\VB and VBA Program Settings"
!define GW_SETTINGS_APP "${GW_SETTINGS_PARENT}\Spookreel"
!define GW_SETTINGS_KEY "${GW_SETTINGS_APP}\Settings"
; Window classes and the mark of a running Gravewaltz (platform/windows).
!define GW_SAVER_CLASS "GravewaltzSaver"
!define GW_DIALOG_CLASS "GravewaltzSetup"
!define GW_SAVER_MUTEX "Gravewaltz.FullScreenSaver"

Name "${GW_NAME}"
OutFile "${GW_OUTFILE}"
InstallDir "${GW_ASSET_DIR}"
BrandingText "${GW_NAME} ${GW_VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${GW_VERSION_QUAD}"
VIFileVersion "${GW_VERSION_QUAD}"
VIAddVersionKey "ProductName" "${GW_NAME}"
VIAddVersionKey "ProductVersion" "${GW_VERSION}"
VIAddVersionKey "FileVersion" "${GW_VERSION}"
VIAddVersionKey "FileDescription" "${GW_NAME} ${GW_VERSION} Setup"
VIAddVersionKey "CompanyName" "${GW_PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${GW_PUBLISHER}"

Var RemoveSettings
Var RemoveBox

; ---- pages ---------------------------------------------------------------------
!define MUI_ICON "${GW_ICON}"
!define MUI_UNICON "${GW_ICON}"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Stop the setup of Gravewaltz? Nothing has been changed on this computer."
!ifdef GW_WIZARD_BMP
  !define MUI_WELCOMEFINISHPAGE_BITMAP "${GW_WIZARD_BMP}"
  !define MUI_UNWELCOMEFINISHPAGE_BITMAP "${GW_WIZARD_BMP}"
!endif

!define MUI_WELCOMEPAGE_TITLE "Welcome to the setup of ${GW_NAME} ${GW_VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This puts the Halloween screen saver ${GW_NAME} on this computer:$\r$\n$\r$\n\
  - the screen saver ${GW_SCR_NAME} in the system folder of Windows,$\r$\n\
  - its ${GW_PICTURE_COUNT} pictures and ${GW_TUNE_COUNT} tunes in ${GW_ASSET_DIR}\.$\r$\n$\r$\n\
  An older version is replaced; a running Gravewaltz is closed first.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME

!define MUI_LICENSEPAGE_TEXT_TOP "The pictures and the tunes of Gravewaltz come with this license."
!insertmacro MUI_PAGE_LICENSE "${GW_LICENSE}"

!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_TITLE "${GW_NAME} ${GW_VERSION} is installed"
!define MUI_FINISHPAGE_TEXT "Pick $\"${GW_NAME}$\" in the screen-saver settings of Windows to use it.$\r$\n$\r$\n\
  To remove it, use $\"Apps and features$\" (or $\"Programs and Features$\")."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen-saver settings on Gravewaltz"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.RemovePage un.RemovePageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; ---- shared by the setup program and the uninstaller --------------------------
!macro GW_SHARED_FUNCTIONS un
; Stops on 32-bit Windows (the saver is a 64-bit program) and reads and
; writes the 64-bit view of the registry.
Function ${un}CheckSystem
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Gravewaltz runs on 64-bit Windows only." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

; Pushes 1 when a Gravewaltz saver or settings dialog runs, else 0.
Function ${un}SaverRunning
  Push $0
  FindWindow $0 "${GW_SAVER_CLASS}"
  ${If} $0 == 0
    FindWindow $0 "${GW_DIALOG_CLASS}"
  ${EndIf}
  ${If} $0 == 0
    ; A saver that is still loading holds the mark before its window shows.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${GW_SAVER_MUTEX}") p.r0'
    ${If} $0 != 0
      System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
  ${EndIf}
  ${If} $0 == 0
    StrCpy $0 0
  ${Else}
    StrCpy $0 1
  ${EndIf}
  Exch $0
FunctionEnd

; Asks to close a running Gravewaltz, closes it and waits for it to end.
; Aborts (before anything is changed) when the user says no or it stays.
Function ${un}CloseSaver
  Push $0
  Push $1
  Call ${un}SaverRunning
  Pop $0
  ${If} $0 == 1
    MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "Gravewaltz is running.$\r$\n$\r$\n\
      Choose OK to close it and go on, or Cancel to stop here (nothing has been changed)." /SD IDOK IDOK close
    Abort "Stopped while Gravewaltz runs; nothing has been changed."
  close:
    DetailPrint "Closing the running Gravewaltz"
    StrCpy $1 0
    ${Do}
      ; Posted, not sent: the dialog's own message loop looks at its close
      ; request only when it takes a message from its queue. Asked again
      ; every two seconds.
      IntOp $0 $1 % 8
      ${If} $0 == 0
        FindWindow $0 "${GW_SAVER_CLASS}"
        ${If} $0 != 0
          System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)'
        ${EndIf}
        FindWindow $0 "${GW_DIALOG_CLASS}"
        ${If} $0 != 0
          System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)'
        ${EndIf}
      ${EndIf}
      Call ${un}SaverRunning
      Pop $0
      ${If} $0 == 0
        ${ExitDo}
      ${EndIf}
      IntOp $1 $1 + 1
      ${If} $1 >= 80 ; 20 seconds
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Gravewaltz does not close.$\r$\n$\r$\n\
          End it yourself and choose Retry, or Cancel to stop here (nothing has been changed)." /SD IDCANCEL IDRETRY retry
        Abort "Stopped: Gravewaltz still runs; nothing has been changed."
      retry:
        StrCpy $1 0
      ${EndIf}
      Sleep 250
    ${Loop}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro GW_SHARED_FUNCTIONS ""
!insertmacro GW_SHARED_FUNCTIONS "un."

; ---- the setup program ------------------------------------------------------------
Function .onInit
  ; One setup at a time.
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Gravewaltz.Setup") p .r0 ?e'
  Pop $1
  ${If} $1 == 183 ; ERROR_ALREADY_EXISTS
    MessageBox MB_OK|MB_ICONEXCLAMATION "The setup of Gravewaltz is running already." /SD IDOK
    Abort
  ${EndIf}
  Call CheckSystem
  ; The saver reads its pictures and tunes from drive C, whichever drive
  ; Windows is on.
  System::Call 'kernel32::GetDriveTypeW(w "C:\") i .r0'
  ${If} $0 <= 1 ; DRIVE_UNKNOWN, DRIVE_NO_ROOT_DIR
    MessageBox MB_OK|MB_ICONSTOP "Gravewaltz reads its pictures and tunes from ${GW_ASSET_DIR}\, \
      and this computer has no drive C.$\r$\n$\r$\nThe setup stops; nothing has been changed." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

!macro GW_STAGE_FILE name
  File "${GW_PACK}/${name}"
!macroend
!macro GW_COMMIT_FILE name
  Delete "${GW_ASSET_DIR}\${name}"
  Rename "${GW_STAGE_DIR}\${name}" "${GW_ASSET_DIR}\${name}"
!macroend

; Takes away whatever this setup staged; the installed version stays as it was.
Function CleanStage
  SetOutPath "$TEMP"
  RMDir /r "${GW_STAGE_DIR}"
  RMDir "${GW_CORVANTIS}"
  ${DisableX64FSRedirection}
  Delete "${GW_SYSTEM64}\${GW_SCR_NAME}.new"
  ${EnableX64FSRedirection}
FunctionEnd

Function .onInstFailed
  Call CleanStage
FunctionEnd

Section "Gravewaltz" SecMain
  SectionIn RO
  Call CloseSaver
  ExpandEnvStrings $0 "%SystemDrive%"
  ${If} $0 != "C:"
    DetailPrint "Windows is on $0; the pictures and tunes still go to drive C, where Gravewaltz reads them."
  ${EndIf}

  ; 1. Everything new into the staging folder, the saver beside its final name.
  DetailPrint "Unpacking the pictures and tunes"
  ClearErrors
  RMDir /r "${GW_STAGE_DIR}"
  SetOutPath "${GW_STAGE_DIR}"
  SetDetailsPrint none
  !insertmacro GW_PACK_FILES GW_STAGE_FILE
  SetDetailsPrint both
  WriteUninstaller "${GW_STAGE_DIR}\${GW_UNINSTALLER}"
  ${DisableX64FSRedirection}
  SetOutPath "${GW_SYSTEM64}"
  File "/oname=${GW_SCR_NAME}.new" "${GW_SCR}"
  ${EnableX64FSRedirection}
  ${If} ${Errors}
    Call CleanStage
    Abort "Gravewaltz could not be unpacked on drive C or into the system folder; nothing has been changed."
  ${EndIf}

  ; 2. The installed version goes, by its own uninstaller (the user's
  ;    settings stay), so that no file of it is left behind. An uninstaller
  ;    forgets Gravewaltz as the user's screen saver; an update keeps it.
  ${If} ${FileExists} "${GW_ASSET_DIR}\${GW_UNINSTALLER}"
    DetailPrint "Removing the installed version"
    ReadRegStr $1 HKCU "${GW_DESKTOP_KEY}" "SCRNSAVE.EXE"
    ExecWait '"${GW_ASSET_DIR}\${GW_UNINSTALLER}" /S _?=${GW_ASSET_DIR}'
    ReadRegStr $2 HKCU "${GW_DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $1 != ""
    ${AndIf} $2 == ""
      WriteRegStr HKCU "${GW_DESKTOP_KEY}" "SCRNSAVE.EXE" $1
    ${EndIf}
  ${EndIf}

  ; 3. The new version takes its place.
  DetailPrint "Installing ${GW_ASSET_DIR}\"
  ClearErrors
  SetOutPath "$TEMP"
  CreateDirectory "${GW_ASSET_DIR}"
  SetDetailsPrint none
  !insertmacro GW_PACK_FILES GW_COMMIT_FILE
  !insertmacro GW_COMMIT_FILE "${GW_UNINSTALLER}"
  SetDetailsPrint both
  RMDir "${GW_STAGE_DIR}"
  DetailPrint "Installing ${GW_SYSTEM64}\${GW_SCR_NAME}"
  ${DisableX64FSRedirection}
  Delete "${GW_SYSTEM64}\${GW_SCR_NAME}"
  ${If} ${FileExists} "${GW_SYSTEM64}\${GW_SCR_NAME}"
    ; Still held open (a preview): out of the way now, gone at the next start.
    Delete "${GW_SYSTEM64}\${GW_SCR_NAME}.old"
    Rename "${GW_SYSTEM64}\${GW_SCR_NAME}" "${GW_SYSTEM64}\${GW_SCR_NAME}.old"
    Delete /REBOOTOK "${GW_SYSTEM64}\${GW_SCR_NAME}.old"
  ${EndIf}
  Rename "${GW_SYSTEM64}\${GW_SCR_NAME}.new" "${GW_SYSTEM64}\${GW_SCR_NAME}"
  ${EnableX64FSRedirection}
  ${If} ${Errors}
    Abort "Some files of Gravewaltz could not be put in place; run the setup again."
  ${EndIf}

  ; 4. The entry in "Apps and features".
  WriteRegStr HKLM "${GW_UNINSTALL_KEY}" "DisplayName" "${GW_NAME}"
  WriteRegStr HKLM "${GW_UNINSTALL_KEY}" "DisplayVersion" "${GW_VERSION}"
  WriteRegStr HKLM "${GW_UNINSTALL_KEY}" "Publisher" "${GW_PUBLISHER}"
  WriteRegStr HKLM "${GW_UNINSTALL_KEY}" "DisplayIcon" "${GW_SYSTEM64}\${GW_SCR_NAME},0"
  WriteRegStr HKLM "${GW_UNINSTALL_KEY}" "InstallLocation" "${GW_ASSET_DIR}\"
  WriteRegStr HKLM "${GW_UNINSTALL_KEY}" "UninstallString" '"${GW_ASSET_DIR}\${GW_UNINSTALLER}"'
  WriteRegStr HKLM "${GW_UNINSTALL_KEY}" "QuietUninstallString" '"${GW_ASSET_DIR}\${GW_UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${GW_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${GW_UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecMain} $0
  WriteRegDWORD HKLM "${GW_UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The finish page's choice: Gravewaltz becomes the user's screen saver and
; the screen-saver settings open with it selected.
Function OpenScreenSaverSettings
  WriteRegStr HKCU "${GW_DESKTOP_KEY}" "SCRNSAVE.EXE" "${GW_SYSTEM64}\${GW_SCR_NAME}"
  WriteRegStr HKCU "${GW_DESKTOP_KEY}" "ScreenSaveActive" "1"
  ${DisableX64FSRedirection}
  Exec '"${GW_SYSTEM64}\rundll32.exe" desk.cpl,InstallScreenSaver ${GW_SYSTEM64}\${GW_SCR_NAME}'
  ${EnableX64FSRedirection}
FunctionEnd

; ---- the uninstaller ------------------------------------------------------------------
Function un.onInit
  Call un.CheckSystem
  StrCpy $RemoveSettings 0
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveSettings 1
  ${EndIf}
FunctionEnd

Function un.RemovePage
  !insertmacro MUI_HEADER_TEXT "Remove ${GW_NAME}" "Remove ${GW_NAME} ${GW_VERSION} from this computer."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 64u "This removes the screen saver ${GW_SCR_NAME} from the system folder of Windows \
    and its pictures and tunes from ${GW_ASSET_DIR}\.$\r$\n$\r$\n\
    Your settings of the screen saver stay in the registry, so that a later Gravewaltz finds them again, \
    unless you tick the box below."
  Pop $0
  ${NSD_CreateCheckbox} 0 72u 100% 12u "&Also remove my settings"
  Pop $RemoveBox
  ${If} $RemoveSettings == 1
    ${NSD_Check} $RemoveBox
  ${EndIf}
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:&Uninstall"
  nsDialogs::Show
FunctionEnd

Function un.RemovePageLeave
  ${NSD_GetState} $RemoveBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $RemoveSettings 1
  ${Else}
    StrCpy $RemoveSettings 0
  ${EndIf}
FunctionEnd

!macro GW_REMOVE_FILE name
  Delete "${GW_ASSET_DIR}\${name}"
!macroend

; When the user's screen saver is the installed Gravewaltz.scr (by its full
; name, or its short one as older settings dialogs wrote it; in any case),
; the choice goes with it, and Windows has no screen saver again. Another
; screen saver stays chosen. Called while the file is still there.
Function un.ForgetScreenSaver
  ReadRegStr $0 HKCU "${GW_DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == ""
    Return
  ${EndIf}
  ExpandEnvStrings $0 $0
  StrCpy $1 "${GW_SYSTEM64}\${GW_SCR_NAME}"
  ${DisableX64FSRedirection}
  GetFullPathName /SHORT $2 $1
  ${EnableX64FSRedirection}
  ${If} $0 == $1
  ${OrIf} $0 == $2
    DetailPrint "Gravewaltz is no longer the screen saver"
    DeleteRegValue HKCU "${GW_DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CloseSaver
  DetailPrint "Removing ${GW_ASSET_DIR}\"
  SetOutPath "$TEMP"
  SetDetailsPrint none
  !insertmacro GW_PACK_FILES GW_REMOVE_FILE
  Delete "${GW_ASSET_DIR}\${GW_UNINSTALLER}"
  SetDetailsPrint both
  RMDir "${GW_ASSET_DIR}"
  RMDir "${GW_CORVANTIS}"
  Call un.ForgetScreenSaver
  DetailPrint "Removing ${GW_SYSTEM64}\${GW_SCR_NAME}"
  ${DisableX64FSRedirection}
  Delete /REBOOTOK "${GW_SYSTEM64}\${GW_SCR_NAME}"
  ${EnableX64FSRedirection}
  DeleteRegKey HKLM "${GW_UNINSTALL_KEY}"
  ${If} $RemoveSettings == 1
    DetailPrint "Removing the settings"
    DeleteRegKey HKCU "${GW_SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "${GW_SETTINGS_APP}"
    DeleteRegKey /ifempty HKCU "${GW_SETTINGS_PARENT}"
  ${EndIf}
SectionEnd
