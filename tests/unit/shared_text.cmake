# The texts that several threads read and replace.
vexo_add_test(shared_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shared_text_test.cpp)
