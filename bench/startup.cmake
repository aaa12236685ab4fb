# Start-up of the real client against a bare window of the same toolchain,
# under Wine (`make bench-windows`): bench_startup starts both in turn.
if(TARGET vexo)
  # The client's own start-up trace, compiled in alone: nothing else of the
  # program comes with it, so the yardstick stays bare.
  add_executable(bench_startup_bare WIN32 ${CMAKE_CURRENT_LIST_DIR}/startup_bare_window.cpp
                                           ${VEXO_ROOT}/src/platform/startup_trace.cpp)
  target_include_directories(bench_startup_bare PRIVATE ${VEXO_ROOT}/src)
  target_link_libraries(bench_startup_bare PRIVATE vexo_options)
  vexo_add_bench_program(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_launch.cpp LIBS winmm)
  add_dependencies(bench_startup vexo bench_startup_bare)
  target_compile_definitions(bench_startup PRIVATE VEXO_CLIENT_EXE="$<TARGET_FILE:vexo>"
                                                   VEXO_BARE_EXE="$<TARGET_FILE:bench_startup_bare>")
endif()
