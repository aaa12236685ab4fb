# nlohmann-json from Debian (header only). The cross build must not search
# /usr/include as a whole, so the build tree gets a folder of its own that
# holds only a link to the library's headers.
find_path(VEXO_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(VEXO_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${VEXO_JSON_INCLUDE})
file(CREATE_LINK ${VEXO_NLOHMANN_JSON_DIR}/nlohmann ${VEXO_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(vexo_json INTERFACE)
target_include_directories(vexo_json SYSTEM INTERFACE ${VEXO_JSON_INCLUDE})
