# Play routing on the headless main window.
if(TARGET vexo_play AND TARGET vexo_ui_headless)
  vexo_add_test(play_routing_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/play/web_cache_play_test.cpp
    LIBS vexo_play vexo_app_core vexo_form vexo_ui_headless
    NATIVE_ONLY)
endif()
