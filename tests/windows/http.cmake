# The helper that trusts the sandbox's test authority inside the test Wine
# prefix (run by tools/wine/test.sh); not a test itself.
if(WIN32)
  add_executable(http_trust_ca ${CMAKE_CURRENT_LIST_DIR}/http_trust_ca.cpp)
  target_link_libraries(http_trust_ca PRIVATE vexo_options crypt32)
endif()
