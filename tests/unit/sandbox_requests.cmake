# The sandbox's request log (bodies included) and the cloud's test of a
# signed-in session, on free ports; a second sandbox on the host profile's
# fixed ports, which takes them.
if(TARGET vexo_sandbox_lib)
  vexo_add_test(sandbox_requests_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sandbox_requests_test.cpp
    LIBS vexo_sandbox_lib
    NATIVE_ONLY)
  set_tests_properties(sandbox_requests_test PROPERTIES RESOURCE_LOCK vexo_sandbox_ports)
endif()
