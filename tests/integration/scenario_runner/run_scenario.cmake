# Runs one scenario with the headless driver and compares its transcript with
# the expected one beside it (<scenario>.out). On a difference the actual
# transcript is kept as <build>/<name>.actual and a unified diff is printed.
#   cmake -DDRIVER=... -DSCENARIO=... -DACTUAL=... [-DPROVIDERS=dir] [-DPORT_BASE=n] -P run_scenario.cmake
set(driver_args)
if(PROVIDERS)
  list(APPEND driver_args --providers ${PROVIDERS})
endif()
execute_process(COMMAND ${DRIVER} ${driver_args} ${SCENARIO}
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
# A build on another port base (VEXO_PORT_BASE) names its sandbox's ports in
# the transcript as the default base would, so one expected transcript serves.
if(PORT_BASE AND NOT PORT_BASE EQUAL 18080)
  foreach(offset RANGE 0 15)
    math(EXPR from "${PORT_BASE} + ${offset}")
    math(EXPR to "18080 + ${offset}")
    string(REPLACE "127.0.0.1:${from}" "127.0.0.1:${to}" actual "${actual}")
  endforeach()
  math(EXPR from "${PORT_BASE} + 363")
  string(REPLACE "127.0.0.1:${from}" "127.0.0.1:18443" actual "${actual}")
endif()
file(WRITE ${ACTUAL} "${actual}")
string(REGEX REPLACE "\\.scn$" ".out" expected_file ${SCENARIO})
if(NOT EXISTS ${expected_file})
  message(FATAL_ERROR "no expected transcript ${expected_file}; this run gave:\n${actual}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected_file} ${ACTUAL} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${expected_file} ${ACTUAL} OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "transcript differs from ${expected_file}:\n${diff}\n${errors}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the driver reported a failed action (exit ${status}):\n${actual}\n${errors}")
endif()
