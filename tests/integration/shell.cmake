# Scenarios of the application shell (start-up, navigation, prompt box,
# placeholders) for the headless driver, each with its expected transcript.
include(${CMAKE_CURRENT_LIST_DIR}/scenario_runner/scenarios.cmake)
vexo_add_scenarios(shell)
