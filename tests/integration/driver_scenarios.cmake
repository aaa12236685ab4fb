# What a user does in the shell (start-up, navigation, prompt box,
# placeholders), on the search, login, offline and video, favourites and
# playback pages, and with the update check and the updater, as scripts for
# the headless driver against its in-process sandbox, each with its expected
# transcript.
include(${CMAKE_CURRENT_LIST_DIR}/scenario_runner/scenarios.cmake)
foreach(area shell search login cloud favorites play update)
  vexo_add_scenarios(${area})
endforeach()
