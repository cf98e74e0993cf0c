# ---- Warnings: on our own targets only ----
# GoogleTest's sources, built beside the tests in cross builds, keep their own warnings: ours on them
# would only be noise, and an error where warnings are errors.
add_library(tessaro_warnings INTERFACE)
if(MSVC)
  target_compile_options(tessaro_warnings INTERFACE /W4)
else()
  target_compile_options(tessaro_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
endif()

# Every library and program defined in this folder of ours and the folders below it, whenever it
# was added; folders outside the project (GoogleTest's sources) keep their own warnings.
function(tessaro_apply_warnings directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${target} PRIVATE tessaro_warnings)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${folder} ours)
    if(ours)
      tessaro_apply_warnings(${folder})
    endif()
  endforeach()
endfunction()
