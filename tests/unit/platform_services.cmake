vexo_add_test(platform_services_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_services_test.cpp
  LIBS vexo_platform)
