vexo_add_fuzz(fuzz_cloud_answers SOURCES ${CMAKE_CURRENT_LIST_DIR}/cloud_answers_fuzz.cpp LIBS vexo_cloud)
