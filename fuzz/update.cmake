vexo_add_fuzz(fuzz_bulletin SOURCES ${CMAKE_CURRENT_LIST_DIR}/bulletin_fuzz.cpp LIBS vexo_bulletin)
# The layout, kind and version readers alone: the rest of the updater (its window, the download,
# the cryptography) is not what this target is about.
vexo_add_fuzz(fuzz_pe_layout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pe_layout_fuzz.cpp ${VEXO_ROOT}/src/update/updater/pe_layout.cpp
          ${VEXO_ROOT}/src/update/updater/pe_image.cpp ${VEXO_ROOT}/src/update/updater/der_reader.cpp)
