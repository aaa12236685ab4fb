# Offline tasks and the cloud video list against the sandbox's cloud, on the
# headless UI backend. Native only, like the sandbox.
# The sandbox library comes later, from tools/; linking it by name is fine.
if(NOT WIN32 AND TARGET vexo_cloud AND TARGET vexo_ui_headless)
  vexo_add_test(cloud_scenarios_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cloud_scenarios_test.cpp
    LIBS vexo_program vexo_form vexo_ui_headless vexo_sandbox_lib
    NATIVE_ONLY LABELS integration)
  # The sandbox listens on the host profile's fixed ports: one at a time.
  set_tests_properties(cloud_scenarios_test PROPERTIES RESOURCE_LOCK vexo_sandbox_ports)
endif()
