# The update check's and the updater's rules, and the code-signature table:
# a small test program signed in every way the updater must judge (by the
# mingw compiler in either build), checked natively with OpenSSL and under
# Wine with WinVerifyTrust. The test root is trusted only in the test prefix.
if(NOT TARGET vexo_updater)
  return()
endif()
include(${VEXO_ROOT}/cmake/CodeSigning.cmake)
set(sample_source ${VEXO_ROOT}/tests/fixtures/codesign/started_marker.c)
set(sample_rc ${VEXO_ROOT}/tests/fixtures/codesign/started_marker.rc)
# The same program in the kinds the updater must never start: a DLL, a
# console program, a 32-bit program (made whole by a script).
if(WIN32)
  set(sample_cc ${CMAKE_C_COMPILER})
  set(sample_windres ${CMAKE_RC_COMPILER})
else()
  find_program(VEXO_MINGW_GCC x86_64-w64-mingw32-gcc)
  find_program(VEXO_MINGW_WINDRES x86_64-w64-mingw32-windres)
  set(sample_cc ${VEXO_MINGW_GCC})
  set(sample_windres ${VEXO_MINGW_WINDRES})
endif()
if(sample_cc AND sample_windres)
  set(samples ${VEXO_CODESIGN_DIR}/samples)
  set(sample ${samples}/started_marker.exe)
  add_custom_command(OUTPUT ${sample} ${samples}/started_marker.dll ${samples}/started_marker-console.exe
                            ${samples}/started_marker-pe32.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${samples}
    COMMAND ${sample_windres} -DSAMPLE_MAJOR=${VEXO_VERSION_MAJOR} -DSAMPLE_MINOR=${VEXO_VERSION_MINOR}
            -DSAMPLE_PATCH=${VEXO_VERSION_PATCH} ${sample_rc} -o ${samples}/version.o
    COMMAND ${sample_cc} -O2 -s -static -mwindows ${sample_source} ${samples}/version.o -o ${sample}
    COMMAND ${sample_cc} -O2 -s -static -shared ${sample_source} ${samples}/version.o
            -o ${samples}/started_marker.dll
    COMMAND ${sample_cc} -O2 -s -static -mconsole ${sample_source} ${samples}/version.o
            -o ${samples}/started_marker-console.exe
    COMMAND python3 ${VEXO_ROOT}/tools/codesign/make-pe32.py ${samples}/started_marker-pe32.exe
    DEPENDS ${sample_source} ${sample_rc} ${VEXO_ROOT}/tools/codesign/make-pe32.py VERBATIM)
  vexo_sign_test_program(signed_samples ${sample} sample
    KINDS dll=${samples}/started_marker.dll console=${samples}/started_marker-console.exe
          pe32=${samples}/started_marker-pe32.exe)
endif()

add_executable(update_sleeper ${VEXO_ROOT}/tests/fixtures/codesign/sleeper.cpp)
target_link_libraries(update_sleeper PRIVATE vexo_options)
vexo_add_test(update_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_rules_test.cpp ${CMAKE_CURRENT_LIST_DIR}/update_signature_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/update_process_test.cpp ${CMAKE_CURRENT_LIST_DIR}/update_swap_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/update_der_test.cpp ${CMAKE_CURRENT_LIST_DIR}/update_pe_image_test.cpp
  LIBS vexo_updater vexo_ui_headless)
target_compile_definitions(update_test PRIVATE VEXO_SIGNED_TEST_DIR="${VEXO_SIGNED_TEST_DIR}"
                                               VEXO_SLEEPER="$<TARGET_FILE:update_sleeper>"
                                               VEXO_HOLD_DENIES_WRITERS=$<BOOL:${WIN32}>)
add_dependencies(update_test update_sleeper)
if(TARGET signed_samples)
  add_dependencies(update_test signed_samples)
endif()

# The client carries the updater byte for byte (Windows: a resource of vexo.exe).
if(WIN32 AND TARGET vexo-updater AND TARGET vexo_update)
  vexo_add_test(update_image_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_image_test.cpp
    LIBS vexo_update vexo_ui_headless)
  target_compile_definitions(update_image_test PRIVATE VEXO_UPDATER_FILE="$<TARGET_FILE:vexo-updater>")
endif()
