# Start-up of the real client against two yardsticks of the same toolchain,
# under Wine (`make bench-windows`): bench_startup starts the three in turn.
if(TARGET vexo)
  # The yardsticks' window and the client's own start-up trace, compiled in
  # alone: nothing else of the program comes with them, so they stay bare.
  # (The floor's set-up is a file of its own: the bare window takes nothing of it.)
  add_library(bench_startup_window STATIC ${CMAKE_CURRENT_LIST_DIR}/startup_bare_window.cpp
                                          ${CMAKE_CURRENT_LIST_DIR}/startup_floor_window.cpp
                                          ${VEXO_ROOT}/src/platform/startup_trace.cpp)
  target_include_directories(bench_startup_window PUBLIC ${VEXO_ROOT}/src ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(bench_startup_window PUBLIC vexo_options)
  add_executable(bench_startup_bare WIN32 ${CMAKE_CURRENT_LIST_DIR}/startup_bare_main.cpp)
  target_link_libraries(bench_startup_bare PRIVATE bench_startup_window)
  # The floor: the client's manifest, comctl32 and ole32, and nothing more.
  add_executable(bench_startup_floor WIN32 ${CMAKE_CURRENT_LIST_DIR}/startup_floor_main.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/startup_floor.rc)
  target_include_directories(bench_startup_floor PRIVATE ${VEXO_ROOT}/assets)
  target_link_libraries(bench_startup_floor PRIVATE bench_startup_window comctl32 ole32)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/startup_floor.rc PROPERTIES OBJECT_DEPENDS
    "${VEXO_ROOT}/assets/program.manifest")
  # An experiment, not run by bench_startup on its own: the floor program's
  # steps in the client's whole image (see startup_image_main.cpp).
  add_executable(bench_startup_image WIN32 ${CMAKE_CURRENT_LIST_DIR}/startup_image_main.cpp)
  target_link_libraries(bench_startup_image PRIVATE bench_startup_window vexo_program vexo_ui_win32 comctl32 ole32)
  set_target_properties(bench_startup_image PROPERTIES VEXO_PROGRAM_RESOURCES ON)
  get_target_property(client_link_options vexo LINK_OPTIONS)
  if(client_link_options)
    target_link_options(bench_startup_image PRIVATE ${client_link_options})
  endif()
  get_target_property(client_delay_loaded vexo VEXO_DELAY_LOADED)
  vexo_delay_load(bench_startup_image ${client_delay_loaded})
  vexo_split_debug(bench_startup_image)
  vexo_add_bench_program(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_launch.cpp LIBS winmm)
  add_dependencies(bench_startup vexo bench_startup_bare bench_startup_floor)
  target_compile_definitions(bench_startup PRIVATE VEXO_CLIENT_EXE="$<TARGET_FILE:vexo>"
                                                   VEXO_BARE_EXE="$<TARGET_FILE:bench_startup_bare>"
                                                   VEXO_FLOOR_EXE="$<TARGET_FILE:bench_startup_floor>")
endif()
