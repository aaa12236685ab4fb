# Torrent search: the result-page parsers over synthetic and fixture pages,
# and the result list they fill.
vexo_add_test(search_parsers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/search/result_parsers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/search/fixture_pages_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/search/result_list_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/search/providers_test.cpp
  LIBS vexo_search vexo_ui_headless)
