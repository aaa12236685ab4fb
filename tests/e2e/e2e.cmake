# The real client under Wine, driven from a test program through Win32
# messages, against the sandbox that tools/wine/test.sh runs natively beside
# the tests. The client comes from this build (the vexo target).
if(WIN32 AND TARGET vexo AND TARGET vexo_form)
  vexo_add_test(client_e2e_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_e2e_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/client_process.cpp
            ${CMAKE_CURRENT_LIST_DIR}/client_window.cpp
            ${VEXO_ROOT}/tests/windows/screen/screen_capture.cpp
    LIBS vexo_form vexo_hosts vexo_ui_headless vexo_platform vexo_web comctl32 wininet gdiplus
    TIMEOUT 600
    WINDOWS_ONLY)
  add_dependencies(client_e2e_test vexo)
  target_compile_definitions(client_e2e_test PRIVATE
    VEXO_CLIENT_EXE="$<TARGET_FILE:vexo>"
    VEXO_SANDBOX_ADMIN_PORT=${VEXO_SANDBOX_ADMIN_PORT})
  # The sandbox's fixed ports; alone, since it reads the screen and moves a
  # real window that another test's window could cover.
  set_tests_properties(client_e2e_test PROPERTIES
    RESOURCE_LOCK vexo_sandbox_ports
    RUN_SERIAL TRUE
    LABELS e2e
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
endif()
