# The shipped programs' files as Windows reads them (version resource, icon,
# manifest, no debug sections), and the running client's icon, shortcut and
# common controls, under Wine.
if(WIN32 AND TARGET vexo AND TARGET vexo-updater)
  vexo_add_test(program_files_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_files_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/client_process.cpp
            ${CMAKE_CURRENT_LIST_DIR}/client_window.cpp
            ${VEXO_ROOT}/tests/windows/screen/screen_capture.cpp
    LIBS vexo_form vexo_hosts vexo_ui_headless vexo_platform vexo_web comctl32 wininet gdiplus version psapi
         shell32 ole32 uuid
    TIMEOUT 300
    WINDOWS_ONLY)
  add_dependencies(program_files_test vexo vexo-updater)
  target_compile_definitions(program_files_test PRIVATE
    VEXO_CLIENT_EXE="$<TARGET_FILE:vexo>"
    VEXO_UPDATER_FILE="$<TARGET_FILE:vexo-updater>")
  # Starts the real client, which writes the desktop shortcut: alone.
  set_tests_properties(program_files_test PROPERTIES
    RESOURCE_LOCK vexo_sandbox_ports
    RUN_SERIAL TRUE
    LABELS e2e
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
endif()

# The same programs again from another build folder, byte for byte (natively:
# it runs the build tools; the compiler cache makes the second build cheap).
if(WIN32 AND TARGET vexo AND TARGET vexo-updater)
  add_test(NAME programs_reproducible_test
           COMMAND bash ${VEXO_ROOT}/tools/release/check-reproducible.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_BINARY_DIR}-again)
  set_tests_properties(programs_reproducible_test PROPERTIES TIMEOUT 3000 LABELS release
                       ENVIRONMENT "JOBS=2")
endif()
