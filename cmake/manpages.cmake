# ---- Manual pages: help2man reads each program's --help and --version ----
# The written sections (exit statuses, outcomes, files) come from packaging/man/NAME.h2m. Without
# help2man the build goes on without them.
find_program(TESSARO_HELP2MAN help2man)
if(NOT TESSARO_HELP2MAN)
  message(STATUS "help2man not found: no manual pages")
  return()
endif()

set(tessaro_man_programs
    "tessaro-cli\;upload firmware to network cameras from a script"
    "tessaro-camsim\;stand-in camera that checks what an upload sends")
if(TARGET tessaro)
  list(APPEND tessaro_man_programs "tessaro\;upload firmware to one network camera"
       "tessaro-fleet\;upload firmware to many network cameras at once")
endif()

set(tessaro_man_pages)
foreach(entry IN LISTS tessaro_man_programs)
  list(GET entry 0 program)
  list(GET entry 1 summary)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  set(written ${PROJECT_SOURCE_DIR}/packaging/man/${program}.h2m)
  # The windows print --help without a display, on Qt's offscreen platform.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${TESSARO_HELP2MAN} --no-info --section=1 --name=${summary} --include=${written}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${written} VERBATIM)
  list(APPEND tessaro_man_pages ${page}.gz)
endforeach()
add_custom_target(tessaro_man_pages ALL DEPENDS ${tessaro_man_pages})
install(FILES ${tessaro_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
