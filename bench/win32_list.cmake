# The result list of the real main window filled with a page of results,
# timed under Wine (`make bench-windows`).
if(TARGET vexo_ui_win32 AND TARGET vexo_app_core AND TARGET vexo_search)
  vexo_add_bench_program(bench_win32_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/win32_list_fill.cpp
                         LIBS vexo_app_core vexo_form vexo_search vexo_ui_win32 vexo_ui)
endif()
