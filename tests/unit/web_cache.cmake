# The web-cache clearing's file step on the Linux layer (symbolic links made
# natively); the Windows form is tested under Wine (tests/windows/play.cmake).
vexo_add_test(web_cache_posix_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_cache_posix_test.cpp
  LIBS vexo_platform
  NATIVE_ONLY)
