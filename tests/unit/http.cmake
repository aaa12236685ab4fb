# The request routine: its logic over a scripted transport (everywhere), and
# one table of wire cases against the sandbox through each platform's
# transport: libcurl natively, WinINet under Wine (tools/wine/test.sh starts
# the sandbox and trusts its authority in the test prefix).
vexo_add_test(http_routine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_routine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_redirect_test.cpp ${CMAKE_CURRENT_LIST_DIR}/http_cookie_jar_test.cpp
  LIBS vexo_web)
vexo_add_test(http_curl_test NATIVE_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_cases.cpp ${CMAKE_CURRENT_LIST_DIR}/http_hostile_cases.cpp
          ${CMAKE_CURRENT_LIST_DIR}/http_lab_curl.cpp ${CMAKE_CURRENT_LIST_DIR}/heap_meter.cpp
  LIBS vexo_web vexo_sandbox_lib)
vexo_add_test(http_wininet_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_cases.cpp ${CMAKE_CURRENT_LIST_DIR}/http_hostile_cases.cpp
          ${CMAKE_CURRENT_LIST_DIR}/http_lab_wininet.cpp ${CMAKE_CURRENT_LIST_DIR}/heap_meter.cpp
  LIBS vexo_web vexo_hosts)
if(TARGET http_wininet_test)
  target_link_libraries(http_wininet_test PRIVATE psapi)
  target_compile_definitions(http_wininet_test PRIVATE VEXO_SANDBOX_ADMIN_PORT=${VEXO_SANDBOX_ADMIN_PORT}
                                                       VEXO_SANDBOX_HOSTILE_PORT=${VEXO_SANDBOX_HOSTILE_PORT})
endif()
