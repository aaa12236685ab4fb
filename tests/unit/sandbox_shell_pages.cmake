if(TARGET vexo_sandbox_lib)
  vexo_add_test(sandbox_shell_pages_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sandbox_shell_pages_test.cpp
    LIBS vexo_sandbox_lib
    NATIVE_ONLY)
endif()
