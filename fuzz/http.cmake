vexo_add_fuzz(fuzz_http_answer SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_answer_fuzz.cpp LIBS vexo_web)
