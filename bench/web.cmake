vexo_add_bench(bench_web_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_text_bench.cpp LIBS vexo_web)
vexo_add_bench(bench_codec SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_bench.cpp LIBS vexo_web)
