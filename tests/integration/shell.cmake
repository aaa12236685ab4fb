# Scenarios of the application shell (start-up, navigation, prompt box,
# placeholders) for the headless driver, each with its expected transcript.
if(TARGET vexo-headless)
  file(GLOB shell_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/shell/*.scn)
  foreach(scenario ${shell_scenarios})
    get_filename_component(name ${scenario} NAME_WE)
    add_test(NAME scenario_shell_${name}
             COMMAND ${CMAKE_COMMAND} -DDRIVER=$<TARGET_FILE:vexo-headless> -DSCENARIO=${scenario}
                     -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/scenario_shell_${name}.actual
                     -P ${CMAKE_CURRENT_LIST_DIR}/scenario_runner/run_scenario.cmake)
    # The sandbox listens on the host profile's fixed ports: one driver at a time.
    set_tests_properties(scenario_shell_${name} PROPERTIES LABELS integration RESOURCE_LOCK vexo_sandbox_ports
                                                            TIMEOUT 180)
  endforeach()
endif()
