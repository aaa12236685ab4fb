# The Jet 4.0 engine: template, writes, files, damaged input (natively and under Wine).
# The sanitizer builds take minutes over the many-row cases: more than the
# default time.
vexo_add_test(jet_engine_test
  TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jet/template_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/jet/write_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/jet/file_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/jet/damage_test.cpp
  LIBS vexo_jet)

# Access-written files against mdbtools (native only; skips without the files or mdbtools).
vexo_add_test(jet_access_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jet/testdata_test.cpp
  LIBS vexo_jet
  NATIVE_ONLY)

# Independent readers (mdbtools, npm mdb-reader) on every kind of file the engine
# writes, through the built jetdb; native only, skipped when a reader is missing.
if(NOT CMAKE_CROSSCOMPILING AND TARGET jetdb)
  add_executable(jet_fill ${VEXO_ROOT}/tests/jet/fill_main.cpp)
  target_link_libraries(jet_fill PRIVATE vexo_options vexo_jet)
  add_test(NAME jet_independent_readers
           COMMAND sh ${VEXO_ROOT}/tests/jet/readers.sh $<TARGET_FILE:jetdb> $<TARGET_FILE:jet_fill>
                   ${CMAKE_BINARY_DIR}/jet-readers)
  set_tests_properties(jet_independent_readers PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()

# Crashes at every write and flush of a commit, through a child process that
# the file layer ends (natively and under Wine).
vexo_add_test(jet_crash_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jet/crash_test.cpp
  LIBS vexo_jet
  TIMEOUT 900
  NO_MAIN)

# Damaged copies of the favourites file and of the Access-written test databases.
set(VEXO_JET_TESTDATA "${VEXO_ROOT}/../shared/testdata/jet4" CACHE PATH "Access-written Jet 4.0 test databases")
vexo_add_test(jet_damage_corpus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jet/damage_corpus_test.cpp
  LIBS vexo_jet)
target_compile_definitions(jet_damage_corpus_test PRIVATE VEXO_JET_TESTDATA="${VEXO_JET_TESTDATA}")
