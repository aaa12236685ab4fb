# The whole update road under Wine on the real programs: vexo.exe asks, writes
# out and starts Updata.exe and ends; the updater downloads a signed build of
# the client from the sandbox, checks it and puts it in place, or refuses a
# tampered one. The test root is trusted in the test prefix only.
if(WIN32 AND TARGET vexo AND TARGET vexo-updater)
  include(${VEXO_ROOT}/cmake/CodeSigning.cmake)
  vexo_sign_test_program(signed_clients $<TARGET_FILE:vexo> vexo DEPENDS vexo)
  vexo_add_test(update_road_e2e_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_road_test.cpp ${CMAKE_CURRENT_LIST_DIR}/client_process.cpp
    LIBS vexo_hosts vexo_platform vexo_web
    TIMEOUT 600
    WINDOWS_ONLY)
  if(TARGET signed_clients)
    # The signed samples (tests/unit/update.cmake) come with the signed clients.
    add_dependencies(update_road_e2e_test signed_clients signed_samples)
  endif()
  target_compile_definitions(update_road_e2e_test PRIVATE
    VEXO_CLIENT_EXE="$<TARGET_FILE:vexo>"
    VEXO_UPDATER_FILE="$<TARGET_FILE:vexo-updater>"
    VEXO_SIGNED_TEST_DIR="${VEXO_SIGNED_TEST_DIR}"
    VEXO_SANDBOX_ADMIN_PORT=${VEXO_SANDBOX_ADMIN_PORT})
  set_tests_properties(update_road_e2e_test PROPERTIES
    RESOURCE_LOCK vexo_sandbox_ports
    RUN_SERIAL TRUE
    LABELS e2e
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
endif()
