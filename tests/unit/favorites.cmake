# The favourites store: GBK texts in and out of the table sc, natively and under Wine.
vexo_add_test(favorites_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/favorites_store_test.cpp ${CMAKE_CURRENT_LIST_DIR}/heap_meter.cpp
  LIBS vexo_favorites)
