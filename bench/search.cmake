vexo_add_bench(bench_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/search_parsers_bench.cpp LIBS vexo_search)
