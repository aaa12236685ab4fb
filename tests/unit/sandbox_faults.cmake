# The sandbox's seeded faults: the draw alone, and each kind on a live
# answer of a sandbox on free ports.
if(TARGET vexo_sandbox_lib)
  vexo_add_test(sandbox_faults_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sandbox_faults_test.cpp
    LIBS vexo_sandbox_lib vexo_web
    NATIVE_ONLY)
endif()
