# ---- Libraries from the system: threads, CLI11 and nlohmann/json ----
find_package(Threads REQUIRED)
find_package(CLI11 QUIET)
if(NOT CLI11_FOUND)
  # Cross builds: CLI11 is header-only, so the build machine's copy serves every target. Copied
  # alone, so that the machine's other headers stay out of the cross compiler's way.
  find_path(TESSARO_CLI11_INCLUDE_DIR CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${TESSARO_CLI11_INCLUDE_DIR}/CLI DESTINATION ${PROJECT_BINARY_DIR}/third_party/include)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  target_include_directories(CLI11::CLI11 INTERFACE ${PROJECT_BINARY_DIR}/third_party/include)
endif()
find_package(nlohmann_json QUIET)
if(NOT nlohmann_json_FOUND)
  # Cross builds: header-only as well.
  find_path(TESSARO_JSON_INCLUDE_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${TESSARO_JSON_INCLUDE_DIR}/nlohmann
       DESTINATION ${PROJECT_BINARY_DIR}/third_party/include)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json
    INTERFACE ${PROJECT_BINARY_DIR}/third_party/include)
endif()
if(TESSARO_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
endif()
