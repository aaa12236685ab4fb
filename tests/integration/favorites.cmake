# The favourites page on the headless main window: storing results, listing,
# the menu's actions, and missing or damaged database files.
if(TARGET vexo_favorites_page AND TARGET vexo_ui_headless)
  vexo_add_test(favorites_page_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/favorites_page_test.cpp
                LIBS vexo_program vexo_form vexo_ui_headless NATIVE_ONLY LABELS integration)
  # "加入百度云" sends a real request to the cloud host's fixed port, where another
  # scenario's sandbox may be listening.
  if(TEST favorites_page_test)
    set_tests_properties(favorites_page_test PROPERTIES RESOURCE_LOCK vexo_sandbox_ports)
  endif()
endif()
