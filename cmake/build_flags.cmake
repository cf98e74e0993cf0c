# ---- Flags for every target: the compiler, the system, sanitizers and fuzzers ----
if(MSVC)
  add_compile_options(/utf-8)
endif()
if(CMAKE_CXX_CLANG_TIDY AND NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
  # moc's generated sources, in the build folder, include other generated .cpp files by design;
  # clang-tidy takes the nearest .clang-tidy, so these get the project's checks but that one. What
  # they include is moc's own code, in folders named like ours (ui/qt/..._autogen): no header of
  # theirs is checked, ours are checked from our own sources.
  file(WRITE ${PROJECT_BINARY_DIR}/.clang-tidy
       "InheritParentConfig: true\nChecks: '-bugprone-suspicious-include'\n"
       "HeaderFilterRegex: 'no-header-of-generated-code-is-checked'\n")
endif()
if(WIN32)
  # W functions throughout; each .exe runs alone, with no DLLs beside it.
  add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
  add_link_options(-static)
  set(TESSARO_BUILD_GUI OFF)  # Qt is the Linux front end; Windows has the native dialog
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # x87 arithmetic keeps 80 bits and shows 1,425,408 of 4,915,200 as 29 %, not 28 %: the bar
    # follows the bytes in double precision, so 32-bit builds compute in SSE2.
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
endif()
if(TESSARO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TESSARO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
