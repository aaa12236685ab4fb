# The update check's and the updater's rules, and the code-signature table:
# a small test program signed in every way the updater must judge (by the
# mingw compiler in either build), checked natively with OpenSSL and under
# Wine with WinVerifyTrust. The test root is trusted only in the test prefix.
if(NOT TARGET vexo_updater)
  return()
endif()
include(${VEXO_ROOT}/cmake/CodeSigning.cmake)
set(sample_source ${VEXO_ROOT}/tests/fixtures/codesign/started_marker.c)
if(WIN32)
  add_executable(started_marker WIN32 ${sample_source})
  target_link_options(started_marker PRIVATE -static -s)
  vexo_sign_test_program(signed_samples $<TARGET_FILE:started_marker> sample DEPENDS started_marker)
else()
  find_program(VEXO_MINGW_GCC x86_64-w64-mingw32-gcc)
  if(VEXO_MINGW_GCC)
    set(sample ${VEXO_CODESIGN_DIR}/started_marker.exe)
    add_custom_command(OUTPUT ${sample}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXO_CODESIGN_DIR}
      COMMAND ${VEXO_MINGW_GCC} -O2 -s -mwindows ${sample_source} -o ${sample}
      DEPENDS ${sample_source} VERBATIM)
    vexo_sign_test_program(signed_samples ${sample} sample)
  endif()
endif()

add_executable(update_sleeper ${VEXO_ROOT}/tests/fixtures/codesign/sleeper.cpp)
target_link_libraries(update_sleeper PRIVATE vexo_options)
vexo_add_test(update_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_rules_test.cpp ${CMAKE_CURRENT_LIST_DIR}/update_signature_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/update_process_test.cpp ${CMAKE_CURRENT_LIST_DIR}/update_swap_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/update_der_test.cpp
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
