# Favourites at 10,000 rows: adding one at a time as the client does, reading
# them all, and mdb-export on the same file for comparison.
vexo_add_bench(bench_jet SOURCES ${CMAKE_CURRENT_LIST_DIR}/jet_bench.cpp LIBS vexo_jet vexo_favorites)
