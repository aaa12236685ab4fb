# The headless driver's own helpers (native only, like the driver).
if(TARGET vexo_headless_driver)
  vexo_add_test(headless_driver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/headless_driver_test.cpp
                LIBS vexo_headless_driver NATIVE_ONLY)
endif()
