# The Wine prefix of the Windows tests (the one tools/wine/test.sh names)
# keeps the client's files inside it.
if(WIN32)
  add_test(NAME wine_prefix_user_folders COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/prefix/user_folders_test.sh)
endif()
