# ---- Warnings: on our own targets only ----
# GoogleTest's sources, built beside the tests in cross builds, keep their own warnings: ours on them
# would only be noise, and an error where warnings are errors.
add_library(tessaro_warnings INTERFACE)
if(MSVC)
  target_compile_options(tessaro_warnings INTERFACE /W4)
else()
  target_compile_options(tessaro_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
endif()

# Every library and program defined in these folders of ours, whenever it was added.
function(tessaro_apply_warnings)
  foreach(directory IN LISTS ARGN)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        target_link_libraries(${target} PRIVATE tessaro_warnings)
      endif()
    endforeach()
  endforeach()
endfunction()
