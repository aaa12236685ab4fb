vexo_add_fuzz(fuzz_search_parsers SOURCES ${CMAKE_CURRENT_LIST_DIR}/search_parsers_fuzz.cpp LIBS vexo_search)
