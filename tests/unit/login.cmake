vexo_add_test(login_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_test.cpp LIBS vexo_cloud vexo_ui_headless)
