# What a user does on the search, login, offline and video, and favourites
# pages, as scripts for the headless driver against its in-process sandbox.
include(${CMAKE_CURRENT_LIST_DIR}/scenario_runner/scenarios.cmake)
foreach(area search login cloud favorites)
  vexo_add_scenarios(${area})
endforeach()
