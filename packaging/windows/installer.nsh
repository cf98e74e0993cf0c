; Part of the Windows installer's script, included where its definitions go (TESSARO_REGISTRY_KEY
; and TESSARO_DISPLAY_NAME are defined before it).

!include FileFunc.nsh

!define TESSARO_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TESSARO_REGISTRY_KEY}"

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
!macroend
