# The request routine against the curl program on a 64 MB answer.
if(TARGET vexo_sandbox_lib)
  vexo_add_bench(bench_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_bench.cpp LIBS vexo_web vexo_sandbox_lib)
endif()
