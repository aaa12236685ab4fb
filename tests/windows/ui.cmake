# The real controls under Wine (and Xvfb): what the windows are, where, how
# big and in which state, read back through Win32. The browser engine stays
# off, as in a bare Wine prefix, so that the fallback host is what is tested.
if(WIN32 AND TARGET vexo_ui_win32 AND TARGET vexo_app_core)
  enable_language(RC)
  vexo_add_test(ui_win32_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen/screen_capture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_test_support.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/main_window_layout.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_controls_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_threads_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_browser_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_main_window_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_popup_menu_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_list_rows_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_pictures_test.cpp
    LIBS vexo_app_core vexo_form vexo_ui_win32 vexo_ui
    WINDOWS_ONLY)
  # Alone: its screenshots read the screen, where another test's window could lie.
  set_tests_properties(ui_win32_test PROPERTIES
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d"
    RUN_SERIAL TRUE)

  # The main window at 96, 144 and 192 DPI, a run of its own for each. Alone
  # as well: while it runs, the test prefix's screen DPI is not the usual one.
  vexo_add_test(ui_dpi_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen/screen_capture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_test_support.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/main_window_layout.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_dpi_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/run_self.cpp
    LIBS vexo_app_core vexo_form vexo_ui_win32 vexo_ui oleacc
    TIMEOUT 900
    WINDOWS_ONLY)
  set_tests_properties(ui_dpi_test PROPERTIES
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d"
    RUN_SERIAL TRUE)
endif()
