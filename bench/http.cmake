# The request routine against the curl program on a 64 MB answer.
if(TARGET vexo_sandbox_lib)
  vexo_add_bench(bench_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_bench.cpp LIBS vexo_web vexo_sandbox_lib)
endif()

# The request routine and curl against nginx (nginx-light), which the
# benchmark starts on a loopback port of this checkout's range and stops.
math(EXPR vexo_nginx_port "${VEXO_SANDBOX_PORT_BASE} + 45")
vexo_add_bench(bench_nginx SOURCES ${CMAKE_CURRENT_LIST_DIR}/nginx_bench.cpp LIBS vexo_web)
if(TARGET bench_nginx)
  target_compile_definitions(bench_nginx PRIVATE VEXO_NGINX_PORT=${vexo_nginx_port})
endif()
