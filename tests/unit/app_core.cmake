if(TARGET vexo_app_core AND TARGET vexo_ui_headless)
  vexo_add_test(app_core_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_core_test.cpp ${CMAKE_CURRENT_LIST_DIR}/app_favorites_template_test.cpp
    LIBS vexo_app_core vexo_ui_headless)
endif()
