# Torrent search: the result-page parsers over synthetic and fixture pages,
# and the result list they fill.
vexo_add_test(search_parsers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/search/result_parsers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/search/fixture_pages_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/search/result_list_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/search/providers_test.cpp
  LIBS vexo_search vexo_ui_headless)
if(TARGET vexo_sandbox_lib)
  vexo_add_test(search_provider_service_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/search/provider_service_test.cpp
    LIBS vexo_sandbox_lib
    NATIVE_ONLY)
endif()
# The search page against the sandbox on the host profile's fixed ports.
if(TARGET vexo_sandbox_lib AND TARGET vexo_search_page)
  vexo_add_test(search_page_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/search/search_actions_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/search/search_fallback_test.cpp
    LIBS vexo_search_page vexo_play vexo_app_core vexo_form vexo_ui_headless vexo_sandbox_lib
    NATIVE_ONLY)
  set_tests_properties(search_page_test PROPERTIES RESOURCE_LOCK vexo_sandbox_ports)
endif()
