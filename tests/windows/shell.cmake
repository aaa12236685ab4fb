# Start-up of the client on the real platform under Wine: data folder,
# settings keys and desktop shortcut in the test prefix's own user folders.
if(WIN32 AND TARGET vexo_ui_win32 AND TARGET vexo_program)
  vexo_add_test(shell_startup_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/shell_startup_test.cpp
    LIBS vexo_program vexo_ui_win32
    WINDOWS_ONLY)
  # Carries the programs' resources (icon, version, manifest) as vexo.exe does.
  set_target_properties(shell_startup_test PROPERTIES VEXO_PROGRAM_RESOURCES ON)
  set_tests_properties(shell_startup_test PROPERTIES
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
endif()
