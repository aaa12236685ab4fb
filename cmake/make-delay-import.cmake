# Makes a delay import library for one system DLL from its ordinary import
# library: every function the import library names, loaded on first call.
#   cmake -DNM=<nm> -DDLLTOOL=<dlltool> -DDLL=<name> -DIMPORT_LIB=<lib.a> -DOUT=<lib.a> -P make-delay-import.cmake
execute_process(COMMAND ${NM} ${IMPORT_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${IMPORT_LIB}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_@]*" thunks "${symbols}")
set(names)
foreach(t ${thunks})
  string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${t}")
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
string(REPLACE ";" "\n" exports "${names}")
file(WRITE ${OUT}.def "LIBRARY ${DLL}.dll\nEXPORTS\n${exports}\n")
# dlltool names the library's symbols and member objects after the output
# path it is given: a bare file name, made in its folder, and a fixed member
# prefix keep the build folder out of the program.
get_filename_component(out_dir ${OUT} DIRECTORY)
get_filename_component(out_name ${OUT} NAME)
execute_process(COMMAND ${DLLTOOL} --input-def ${out_name}.def --output-delaylib ${out_name} --dllname ${DLL}.dll
                        --temp-prefix ${DLL}_delay
                WORKING_DIRECTORY ${out_dir}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${DLLTOOL} cannot make ${OUT}")
endif()
