# The client of the next version (the patch number plus one), built from the
# same sources in another folder and signed like a release: the update road
# installs it. The compiler cache makes this a matter of a few links.
if(WIN32 AND TARGET vexo AND TARGET update_road_e2e_test AND VEXO_OSSLSIGNCODE
   AND EXISTS ${VEXO_TEST_SIGNING_KEYS}/vendor.pin)
  math(EXPR next_patch "${VEXO_VERSION_PATCH} + 1")
  set(next_version ${VEXO_VERSION_MAJOR}.${VEXO_VERSION_MINOR}.${next_patch})
  set(next_build ${CMAKE_BINARY_DIR}-next)
  set(next_client ${next_build}/src/program/vexo.exe)
  add_custom_command(OUTPUT ${next_client}
    COMMAND bash ${VEXO_ROOT}/tools/release/build-again.sh ${CMAKE_BINARY_DIR} ${next_build}
            -DVEXO_VERSION=${next_version}
    DEPENDS $<TARGET_FILE:vexo> ${VEXO_ROOT}/tools/release/build-again.sh
    COMMENT "Building the client of version ${next_version} in ${next_build}" VERBATIM)
  vexo_sign_test_program(signed_next_clients ${next_client} vexo-next)
  add_dependencies(update_road_e2e_test signed_next_clients)
  target_compile_definitions(update_road_e2e_test PRIVATE VEXO_NEXT_VERSION="Ver ${next_version}")
endif()
