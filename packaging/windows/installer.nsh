; Part of the Windows installer's script, included where its definitions go (TESSARO_REGISTRY_KEY
; and TESSARO_DISPLAY_NAME are defined before it).

!include FileFunc.nsh

!define TESSARO_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TESSARO_REGISTRY_KEY}"

; ---- The installer's own name and version ----
; The title bar names the version it installs; Explorer's Details tab reads the version resource.
Caption "${TESSARO_DISPLAY_NAME} ${VERSION} Setup"
UninstallCaption "${TESSARO_DISPLAY_NAME} ${VERSION} Uninstall"
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Tessaro"
VIAddVersionKey /LANG=1033 "CompanyName" "Tessaro"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${TESSARO_COPYRIGHT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${TESSARO_DISPLAY_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "InternalName" "${TESSARO_SETUP_NAME}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "${TESSARO_SETUP_NAME}.exe"

; ---- Upgrades ----
; An install over an earlier copy replaces it in place: nothing is removed before the wizard, so
; Cancel on any page before the files are copied leaves the installed copy as it was. The
; operator is told which version is there and which replaces it before the first page.

!define MUI_CUSTOMFUNCTION_GUIINIT TessaroOfferUpgrade

Function TessaroOfferUpgrade
  ReadRegStr $0 HKLM "${TESSARO_UNINSTALL_KEY}" "DisplayVersion"
  StrCmp $0 "" upgrade_done
  MessageBox MB_OKCANCEL|MB_ICONQUESTION "${TESSARO_DISPLAY_NAME} $0 is installed.$\n$\nInstall ${TESSARO_DISPLAY_NAME} ${VERSION} in its place? The installed copy keeps working until the new files are copied; Cancel leaves it as it is." IDOK upgrade_done
  Quit
upgrade_done:
FunctionEnd

; ---- The last page ----
!define MUI_FINISHPAGE_RUN_TEXT "&Run Tessaro Fleet"

; ---- tessaro-cli from any prompt ----
; The last page offers to add the install folder to the user's PATH (HKCU, so no other user's
; PATH changes); a silent install does so when given /ADDTOPATH. The uninstaller takes the folder
; out of the user's PATH again, whichever way it came in.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "&Add the install folder to my PATH (tessaro-cli from any prompt)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION TessaroAddToPath

; $0: a PATH. Leaves in $1 its entries other than the install folder (StrCmp ignores case, as
; Windows does in paths), with no empty entries.
!macro TessaroPathWithoutInstallFolder UN
Function ${UN}TessaroPathWithoutInstallFolder
  StrCpy $1 ""
  StrCpy $2 ""
  StrCpy $3 0
  next_character:
    StrCpy $4 $0 1 $3
    StrCmp $4 "" end_of_entry
    StrCmp $4 ";" end_of_entry
    StrCpy $2 "$2$4"
    IntOp $3 $3 + 1
    Goto next_character
  end_of_entry:
    StrCmp $2 "" entry_done
    StrCmp $2 "$INSTDIR" entry_done
    StrCmp $2 "$INSTDIR\" entry_done
    StrCmp $1 "" 0 +3
      StrCpy $1 $2
      Goto entry_done
    StrCpy $1 "$1;$2"
  entry_done:
    StrCpy $2 ""
    IntOp $3 $3 + 1
    StrCmp $4 "" 0 next_character
FunctionEnd
!macroend
!insertmacro TessaroPathWithoutInstallFolder ""
!insertmacro TessaroPathWithoutInstallFolder "un."

Function TessaroAddToPath
  ReadRegStr $0 HKCU "Environment" "Path"
  Call TessaroPathWithoutInstallFolder
  StrCmp $1 "" 0 +3
    StrCpy $1 "$INSTDIR"
    Goto +2
  StrCpy $1 "$1;$INSTDIR"
  WriteRegExpandStr HKCU "Environment" "Path" $1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

Function un.TessaroRemoveFromPath
  ReadRegStr $0 HKCU "Environment" "Path"
  StrCmp $0 "" removed
  Call un.TessaroPathWithoutInstallFolder
  StrCmp $1 $0 removed
  StrCmp $1 "" 0 +3
    DeleteRegValue HKCU "Environment" "Path"
    Goto +2
  WriteRegExpandStr HKCU "Environment" "Path" $1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  removed:
FunctionEnd

; ---- The entry in Apps & features ----
; Inserted once the files and the standard entry are written. Windows reads NoModify, NoRepair
; and EstimatedSize (KiB) as numbers; its own list removes programs, so the Start menu keeps no
; Uninstall entry of ours.

!macro TessaroAppsEntry
  WriteRegDWORD SHCTX "${TESSARO_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${TESSARO_UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr SHCTX "${TESSARO_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${TESSARO_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${TESSARO_UNINSTALL_KEY}" "EstimatedSize" $0
  Delete "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk"
  IfSilent 0 path_done
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/ADDTOPATH" $1
    IfErrors path_done
    Call TessaroAddToPath
  path_done:
!macroend

!macro TessaroRemoveFromPath
  Call un.TessaroRemoveFromPath
!macroend
