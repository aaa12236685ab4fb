# vexo_add_scenarios(<area>): every tests/integration/<area>/*.scn as a test
# scenario_<area>_<name> of the headless driver, compared with the expected
# transcript beside it. The driver's in-process sandbox serves the fixture
# pages of the source tree as the search providers.
include_guard(GLOBAL)
function(vexo_add_scenarios area)
  if(NOT TARGET vexo-headless)
    return()
  endif()
  file(GLOB scenarios CONFIGURE_DEPENDS ${VEXO_ROOT}/tests/integration/${area}/*.scn)
  foreach(scenario ${scenarios})
    get_filename_component(name ${scenario} NAME_WE)
    set(test scenario_${area}_${name})
    add_test(NAME ${test}
             COMMAND ${CMAKE_COMMAND} -DDRIVER=$<TARGET_FILE:vexo-headless> -DSCENARIO=${scenario}
                     -DPROVIDERS=${VEXO_ROOT}/tests/fixtures/providers
                     -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/${test}.actual
                     -DPORT_BASE=${VEXO_SANDBOX_PORT_BASE}
                     -P ${VEXO_ROOT}/tests/integration/scenario_runner/run_scenario.cmake)
    # The sandbox listens on the host profile's fixed ports: one driver at a time.
    set_tests_properties(${test} PROPERTIES LABELS integration RESOURCE_LOCK vexo_sandbox_ports TIMEOUT 180)
  endforeach()
endfunction()
