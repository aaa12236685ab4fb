vexo_add_fuzz(fuzz_web_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_text_fuzz.cpp LIBS vexo_web)
