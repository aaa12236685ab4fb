# The real client under Wine, driven from a test program through Win32
# messages, against the sandbox that tools/wine/test.sh runs natively beside
# the tests. The client comes from this build (the vexo target).
if(WIN32 AND TARGET vexo AND TARGET vexo_form)
  # The sandbox's fixed ports; alone, since it reads the screen and moves a
  # real window that another test's window could cover.
  function(vexo_add_client_test name source timeout labels)
    vexo_add_test(${name}
      SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}
              ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/client_process.cpp
              ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/client_window.cpp
              ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/client_readings.cpp
              ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/answer_probe.cpp
              ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sandbox_log.cpp
              ${VEXO_ROOT}/tests/windows/screen/screen_capture.cpp
      LIBS vexo_form vexo_hosts vexo_ui_headless vexo_platform vexo_web vexo_favorites comctl32 wininet gdiplus
      TIMEOUT ${timeout}
      WINDOWS_ONLY)
    add_dependencies(${name} vexo)
    target_compile_definitions(${name} PRIVATE
      VEXO_CLIENT_EXE="$<TARGET_FILE:vexo>"
      VEXO_SANDBOX_ADMIN_PORT=${VEXO_SANDBOX_ADMIN_PORT})
    set_tests_properties(${name} PROPERTIES
      RESOURCE_LOCK vexo_sandbox_ports
      RUN_SERIAL TRUE
      LABELS "${labels}"
      ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
  endfunction()

  vexo_add_client_test(client_e2e_test client_e2e_test.cpp 600 e2e)
  # Rounds of use with what the client holds read every few rounds: `make
  # soak` only (skipped without VEXO_SOAK_ROUNDS).
  vexo_add_client_test(soak_e2e_test soak_test.cpp 7200 "e2e;soak")
  # The same rounds against a sandbox that answers with faults, the client
  # killed now and then: 16 rounds and two kills here, `make chaos` 300.
  vexo_add_client_test(chaos_e2e_test chaos_test.cpp 43200 "e2e;chaos")
endif()
