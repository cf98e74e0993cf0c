# ---- Linux: the programs, launchers, icons, manual pages and documents; a .deb of them ----
include(GNUInstallDirs)
set(tessaro_docdir ${CMAKE_INSTALL_DATADIR}/doc/tessaro)

install(TARGETS tessaro-cli tessaro-camsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tessaro)
  install(TARGETS tessaro tessaro-fleet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES res/tessaro.desktop res/tessaro-fleet.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32)
    install(FILES res/icons/tessaro-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tessaro.png)
  endforeach()
endif()
install(DIRECTORY docs/ DESTINATION ${tessaro_docdir})
install(FILES packaging/debian/copyright DESTINATION ${tessaro_docdir})

# Debian keeps changelogs compressed, with no name or time stamp in the gzip header, so that two
# builds of one version give the same bytes.
set(tessaro_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
configure_file(packaging/debian/changelog.in ${tessaro_changelog} @ONLY)
add_custom_command(OUTPUT ${tessaro_changelog}.gz
  COMMAND gzip -9nkf ${tessaro_changelog}
  DEPENDS ${tessaro_changelog} VERBATIM)
add_custom_target(tessaro_changelog ALL DEPENDS ${tessaro_changelog}.gz)
install(FILES ${tessaro_changelog}.gz DESTINATION ${tessaro_docdir})

include(${CMAKE_CURRENT_LIST_DIR}/manpages.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_FILE_NAME "tessaro_${PROJECT_VERSION}_amd64")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries the binaries link, as dpkg-shlibdeps finds
# The windows speak Korean on a Korean desktop: without a Korean font their texts are boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
