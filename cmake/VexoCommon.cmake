# Compiler settings and small helpers shared by every folder.

set(VEXO_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

add_library(vexo_options INTERFACE)
option(VEXO_REPRODUCIBLE "Name no build path in the programs (the release build)" OFF)

# The programs' one version number: `AppVersion` ("Ver " and this), the
# version resource of both programs and the release's bulletin page.
set(VEXO_VERSION ${PROJECT_VERSION} CACHE STRING "The programs' version (major.minor.patch)")
if(NOT VEXO_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VEXO_VERSION must be major.minor.patch, not '${VEXO_VERSION}'")
endif()
set(VEXO_VERSION_MAJOR ${CMAKE_MATCH_1})
set(VEXO_VERSION_MINOR ${CMAKE_MATCH_2})
set(VEXO_VERSION_PATCH ${CMAKE_MATCH_3})
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated-version/app/version.h @ONLY)
target_include_directories(vexo_options INTERFACE ${CMAKE_BINARY_DIR}/generated-version)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The system's texts are GBK: every narrow literal is stored in GBK. GB18030
  # gives the same bytes for every GBK character and, unlike GBK, also takes
  # the "µs" inside the standard library's <chrono>.
  target_compile_options(vexo_options INTERFACE -finput-charset=UTF-8 -fexec-charset=GB18030)
elseif(MSVC)
  target_compile_options(vexo_options INTERFACE /source-charset:utf-8 /execution-charset:.936)
endif()
# clang accepts no execution charset but UTF-8; it is used only for the fuzz
# build, which looks for crashes and not for marker semantics.

if(MSVC)
  target_compile_options(vexo_options INTERFACE /W4)
  if(VEXO_WERROR)
    target_compile_options(vexo_options INTERFACE /WX)
  endif()
else()
  target_compile_options(vexo_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor)
  if(VEXO_WERROR)
    target_compile_options(vexo_options INTERFACE -Werror)
  endif()
endif()

if(WIN32)
  target_compile_definitions(vexo_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                    _WIN32_WINNT=0x0601 WINVER=0x0601)
  if(MINGW)
    # One self-contained executable: no DLL beyond Windows' own.
    target_link_options(vexo_options INTERFACE -static -static-libgcc -static-libstdc++)
    # The same programs at any time: no link time stamp.
    target_link_options(vexo_options INTERFACE -Wl,--no-insert-timestamp)
    # And from any folder (the release build): the checkout and the build
    # folder are named by fixed words in file names, debug information and
    # __FILE__ (the later map wins).
    if(VEXO_REPRODUCIBLE)
      get_filename_component(vexo_source_real ${VEXO_ROOT} REALPATH)
      get_filename_component(vexo_binary_real ${CMAKE_BINARY_DIR} REALPATH)
      target_compile_options(vexo_options INTERFACE -ffile-prefix-map=${vexo_source_real}=vexo
                                                    -ffile-prefix-map=${vexo_binary_real}=vexo-build)
    endif()
  endif()
endif()

if(VEXO_SANITIZE)
  target_compile_options(vexo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined)
  target_link_options(vexo_options INTERFACE -fsanitize=address,undefined)
endif()
if(VEXO_TSAN)
  target_compile_options(vexo_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vexo_options INTERFACE -fsanitize=thread)
endif()
if(VEXO_FUZZ)
  target_compile_options(vexo_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -g)
  target_link_options(vexo_options INTERFACE -fsanitize=address,undefined)
endif()

# vexo_platform_sources(<out-var> <dir>)
# The .cpp files of <dir> for this target: files named *_win.cpp or
# *_wininet.cpp only on Windows, *_posix.cpp or *_curl.cpp only elsewhere.
function(vexo_platform_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(result)
  foreach(f ${all})
    get_filename_component(name ${f} NAME_WE)
    if(name MATCHES "_(win|wininet)$")
      if(WIN32)
        list(APPEND result ${f})
      endif()
    elseif(name MATCHES "_(posix|curl)$")
      if(NOT WIN32)
        list(APPEND result ${f})
      endif()
    else()
      list(APPEND result ${f})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vexo_library(<name> [DIR <dir>] [DEPS <targets...>])
# A static library of one folder's sources, picked per platform.
function(vexo_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  vexo_platform_sources(srcs ${A_DIR})
  if(NOT srcs)
    # A folder with headers only (or none yet) still gives a target to link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${VEXO_ROOT}/src)
    target_link_libraries(${name} INTERFACE vexo_options ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${VEXO_ROOT}/src)
  target_link_libraries(${name} PUBLIC vexo_options ${A_DEPS})
endfunction()

# vexo_split_debug(<target>)
# After linking, the debug information of the program moves into
# <file>.debug beside it, and the program keeps only a debug link to that file
# (its name and checksum): the shipped file has no debug sections and no
# symbols, a debugger finds them beside it.
function(vexo_split_debug target)
  if(NOT MINGW OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  # objcopy writes the clock's time into a PE header it rewrites unless
  # SOURCE_DATE_EPOCH names one: zero, as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

# vexo_delay_load(<target> <dll names...>)
# The Windows program loads these system DLLs when it first calls into them
# instead of at its start, where each would hold up the first window: their
# import libraries are made again as delay import libraries, under the same
# names, in a folder that only this target's link searches before the
# system's.
function(vexo_delay_load target)
  if(NOT WIN32 OR MSVC)
    return()
  endif()
  find_program(VEXO_DLLTOOL NAMES x86_64-w64-mingw32-dlltool dlltool REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delay-import/${target})
  # A DLL taken off the list must not stay delay-loaded through its old
  # library, which the link would still find first in this folder.
  file(GLOB made ${dir}/lib*.a)
  foreach(lib ${made})
    get_filename_component(name ${lib} NAME_WE)
    string(REGEX REPLACE "^lib" "" name ${name})
    if(NOT name IN_LIST ARGN)
      file(REMOVE ${lib} ${lib}.def)
    endif()
  endforeach()
  set(outputs)
  foreach(dll ${ARGN})
    find_library(import_lib_${dll} NAMES lib${dll}.a ${dll} REQUIRED)
    set(lib ${dir}/lib${dll}.a)
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${VEXO_DLLTOOL} -DDLL=${dll}
              -DIMPORT_LIB=${import_lib_${dll}} -DOUT=${lib} -P ${VEXO_ROOT}/cmake/make-delay-import.cmake
      DEPENDS ${VEXO_ROOT}/cmake/make-delay-import.cmake
      VERBATIM)
    list(APPEND outputs ${lib})
  endforeach()
  add_custom_target(${target}_delay_import DEPENDS ${outputs})
  add_dependencies(${target} ${target}_delay_import)
  # Found through the search path, so the link is told it depends on them.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
  target_link_directories(${target} PRIVATE ${dir})
  # The loader routine that the delay import thunks call.
  target_link_libraries(${target} PRIVATE delayimp)
endfunction()
