vexo_add_test(web_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_text_test.cpp LIBS vexo_web)
vexo_add_test(web_encoding_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_encoding_test.cpp LIBS vexo_web)
# The Linux build's own code-page tables against iconv, their reference.
vexo_add_test(codepage_iconv_test NATIVE_ONLY SOURCES ${CMAKE_CURRENT_LIST_DIR}/codepage_iconv_test.cpp LIBS vexo_web)
