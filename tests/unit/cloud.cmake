if(TARGET vexo_cloud)
  vexo_add_test(cloud_requests_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cloud_offline_test.cpp ${CMAKE_CURRENT_LIST_DIR}/cloud_tasks_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/cloud_videos_test.cpp
    LIBS vexo_cloud vexo_ui_headless)
endif()
