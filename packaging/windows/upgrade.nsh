; Part of the Windows installer's script, included where its definitions go (TESSARO_REGISTRY_KEY
; and TESSARO_DISPLAY_NAME are defined before it).
;
; An install over an earlier copy replaces it in place: nothing is removed before the wizard, so
; Cancel on any page before the files are copied leaves the installed copy as it was. The
; operator is told which version is there and which replaces it before the first page.

!define MUI_CUSTOMFUNCTION_GUIINIT TessaroOfferUpgrade

Function TessaroOfferUpgrade
  ReadRegStr $0 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TESSARO_REGISTRY_KEY}" "DisplayVersion"
  StrCmp $0 "" upgrade_done
  MessageBox MB_OKCANCEL|MB_ICONQUESTION "${TESSARO_DISPLAY_NAME} $0 is installed.$\n$\nInstall ${TESSARO_DISPLAY_NAME} ${VERSION} in its place? The installed copy keeps working until the new files are copied; Cancel leaves it as it is." IDOK upgrade_done
  Quit
upgrade_done:
FunctionEnd
