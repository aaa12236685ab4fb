# The control layer on its headless backend, and the window forms.
vexo_add_test(ui_headless_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/headless_controls_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ui/headless_threads_test.cpp
  LIBS vexo_ui_headless vexo_ui)
vexo_add_test(ui_browser_status_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/browser_status_test.cpp
  LIBS vexo_ui)
vexo_add_test(ui_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/main_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ui/form_table_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ui/other_forms_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ui/pictures_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ui/gif_reader_test.cpp
  LIBS vexo_form vexo_ui_headless vexo_ui)
