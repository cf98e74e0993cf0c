# ---- Windows: the .exe files side by side, a README.txt of their own; a zip and an installer ----
# The 32- and 64-bit copies live side by side on one machine: each has its own Program Files
# folder, and the 32-bit one its own name in the Start menu and in Apps & features, so neither
# installer repoints or removes the other's entries.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TESSARO_WINDOWS_ARCH win64)
  set(tessaro_installed_name Tessaro)
  # A 64-bit installer: it writes the 64-bit registry, and runs where no 32-bit program can.
  set(tessaro_nsis_target "Target amd64-unicode\n")
else()
  set(TESSARO_WINDOWS_ARCH win32)
  set(tessaro_installed_name "Tessaro (32-bit)")
  set(tessaro_nsis_target "")
endif()
# Single quotes: CPack does not pass double ones through to the script.
set(CPACK_NSIS_DEFINES
    "${tessaro_nsis_target}!define TESSARO_REGISTRY_KEY '${tessaro_installed_name}'
!define TESSARO_DISPLAY_NAME '${tessaro_installed_name}'
!define TESSARO_SETUP_NAME 'tessaro-${PROJECT_VERSION}-${TESSARO_WINDOWS_ARCH}-setup'
!define TESSARO_COPYRIGHT 'Copyright (C) 2026 Tessaro developers'
!include '${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsh'")
# Each installer's own Program Files: a 64-bit installer's $PROGRAMFILES is the 64-bit folder (its
# $PROGRAMFILES64 gave "Program Files (x86)" under wine).
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")

set(tessaro_windows_programs tessaro tessaro-cli)
set(CPACK_PACKAGE_EXECUTABLES tessaro Tessaro)
set(TESSARO_README_FLEET "")
if(TARGET tessaro-fleet)
  list(APPEND tessaro_windows_programs tessaro-fleet)
  list(APPEND CPACK_PACKAGE_EXECUTABLES tessaro-fleet "Tessaro Fleet")
  set(TESSARO_README_FLEET
      "\ntessaro-fleet.exe\n    The fleet window: many cameras from a CSV list, a bar for each, sent\n    several at once. It remembers its place, jobs, port and recent lists\n    under HKEY_CURRENT_USER\\Software\\Tessaro\\tessaro-fleet.\n")
endif()
install(TARGETS ${tessaro_windows_programs} RUNTIME DESTINATION .)

# Notepad is where a Windows user reads it: CRLF line ends, and no links to files outside the zip.
configure_file(packaging/windows/README.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt docs/protocol.md DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME "tessaro-${PROJECT_VERSION}-${TESSARO_WINDOWS_ARCH}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The installer's own name; the zip keeps the plain one.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_windows_names.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/cpack_windows_names.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cpack_windows_names.cmake)

# Program Files\Tessaro, Start-menu entries, and an uninstaller in Apps & features.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessaro)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${tessaro_installed_name})
set(CPACK_NSIS_PACKAGE_NAME ${tessaro_installed_name})  # also the Start-menu folder
set(CPACK_NSIS_DISPLAY_NAME ${tessaro_installed_name})
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME tessaro.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/icons/tessaro-large.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/icons/tessaro-large.ico)
# An upgrade replaces the files in place (packaging/windows/installer.nsh asks first): removing the
# old copy before the wizard left nothing installed when the wizard was then cancelled.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF)
# The install folder goes on the user's PATH from installer.nsh: CPack's own option adds a "bin"
# folder below it, which this layout does not have.
set(CPACK_NSIS_MODIFY_PATH OFF)
# Apps & features' numbers as numbers, the install folder and a quiet uninstall; no Uninstall
# shortcut beside the programs.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro TessaroAppsEntry")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro TessaroRemoveFromPath")
if(TARGET tessaro-fleet)
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN tessaro-fleet.exe)  # "Run Tessaro Fleet" on the last page
endif()
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
