if(TARGET vexo_sandbox_lib)
  vexo_add_test(login_passport_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_passport_test.cpp LIBS vexo_sandbox_lib
                NATIVE_ONLY LABELS integration)
endif()
