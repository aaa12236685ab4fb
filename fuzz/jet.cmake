# The Jet reader over damaged files: open, list the tables, scan every row, walk the indexes.
vexo_add_fuzz(fuzz_jet_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/jet_reader_fuzz.cpp LIBS vexo_jet)
# Random series of changes, crashes and damaged undo files, checked against a
# plain list of rows; the files are held in memory.
vexo_add_fuzz(fuzz_jet_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/jet_writer_fuzz.cpp LIBS vexo_jet)
