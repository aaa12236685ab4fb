vexo_add_test(protect_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/protect_test.cpp LIBS vexo_platform)
vexo_add_test(protect_posix_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/protect_posix_test.cpp LIBS vexo_platform
              NATIVE_ONLY)
