# Playback on the real platform under Wine: the web cache cleared with the
# cookies kept, and the play routing over the real main window with the
# browsers' events raised through their event interface.
if(WIN32 AND TARGET vexo_ui_win32 AND TARGET vexo_program)
  vexo_add_test(play_win32_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/play/web_cache_win_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/play/web_cache_support.cpp
            ${CMAKE_CURRENT_LIST_DIR}/play/play_main_window_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/screen/screen_capture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ui/win32_test_support.cpp
            ${VEXO_ROOT}/tools/headless/page_loads.cpp
    LIBS vexo_program vexo_form vexo_ui_win32 vexo_ui vexo_platform
    WINDOWS_ONLY)
  target_include_directories(play_win32_test PRIVATE ${VEXO_ROOT}/tools/headless)
  set_tests_properties(play_win32_test PROPERTIES
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d"
    RUN_SERIAL TRUE)
endif()

# The cache's indexes, seen after the process that cleared has ended. Alone:
# an index another test's process holds mapped would outlive a deletion.
if(WIN32)
  vexo_add_test(web_cache_index_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/play/web_cache_index_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/play/web_cache_support.cpp
            ${CMAKE_CURRENT_LIST_DIR}/run_self.cpp
    LIBS vexo_platform
    WINDOWS_ONLY)
  set_tests_properties(web_cache_index_test PROPERTIES RUN_SERIAL TRUE)
endif()
