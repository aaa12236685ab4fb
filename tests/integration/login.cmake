if(TARGET vexo_sandbox_lib)
  vexo_add_test(login_passport_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_passport_test.cpp LIBS vexo_sandbox_lib
                NATIVE_ONLY LABELS integration)
endif()
if(TARGET vexo_app_core AND TARGET vexo_ui_headless)
  vexo_add_test(login_account_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_account_test.cpp
                LIBS vexo_cloud vexo_app_core vexo_form vexo_ui_headless NATIVE_ONLY LABELS integration)
endif()
if(TARGET vexo_sandbox_lib AND TARGET vexo_app_core AND TARGET vexo_ui_headless)
  vexo_add_test(login_flow_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/login_flow_test.cpp
                LIBS vexo_cloud vexo_app_core vexo_sandbox_lib vexo_form vexo_ui_headless NATIVE_ONLY LABELS integration)
  # The client reaches the sandbox on the host profile's fixed ports.
  set_tests_properties(login_flow_test PROPERTIES RESOURCE_LOCK vexo_sandbox_ports)
endif()
