# What `cmake --install` puts where, and the packages CPack makes from it: a .deb on Linux, an
# NSIS installer and a portable zip on Windows. Every package carries PROJECT_VERSION.

set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "Tessaro developers")
set(CPACK_PACKAGE_CONTACT "Tessaro developers <tessaro@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upload tool for network cameras")
# Lines of at most 80 columns, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Tessaro puts new firmware on network cameras: it connects to the camera on\n"
       "TCP port 8399, recognises the camera model from a marker in the firmware\n"
       "file's path and sends one upload frame. It comes as an upload dialog, a fleet\n"
       "window, a command-line tool and a stand-in camera for checking a firmware file\n"
       "before going on site.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/packaging/debian/copyright)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_debian.cmake)
endif()
include(CPack)
