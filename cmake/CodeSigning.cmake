# Code signing of the programs the updater may start. The updater starts only
# what the pinned vendor signer signed (VEXO_VENDOR_SIGNER_PIN: SHA-256 of the
# signer's public key info, hexadecimal). A build without a pin of its own
# makes a test root and test signers (tools/codesign/make-test-keys.sh) and
# pins the test vendor; a release build passes the vendor's pin.
set(VEXO_CODESIGN_DIR ${CMAKE_BINARY_DIR}/codesign)
# One set of test keys for all builds of a checkout: the native sandbox
# serves programs that the Windows build's updater must accept.
set(VEXO_TEST_SIGNING_KEYS ${VEXO_ROOT}/build/codesign-keys CACHE PATH "The test code-signing keys (made when missing)")
find_program(VEXO_OPENSSL openssl)
find_program(VEXO_OSSLSIGNCODE osslsigncode)
if(VEXO_OPENSSL AND NOT EXISTS ${VEXO_TEST_SIGNING_KEYS}/nc-vendor.pem)
  execute_process(COMMAND bash ${VEXO_ROOT}/tools/codesign/make-test-keys.sh ${VEXO_TEST_SIGNING_KEYS})
endif()
set(vexo_test_pin "")
if(EXISTS ${VEXO_TEST_SIGNING_KEYS}/vendor.pin)
  file(READ ${VEXO_TEST_SIGNING_KEYS}/vendor.pin vexo_test_pin)
  string(STRIP "${vexo_test_pin}" vexo_test_pin)
endif()
# A pin given by hand stays; the test pin follows the test keys when they are made anew.
if(NOT DEFINED VEXO_VENDOR_SIGNER_PIN OR VEXO_VENDOR_SIGNER_PIN STREQUAL "${VEXO_TEST_PIN_IN_USE}")
  set(VEXO_VENDOR_SIGNER_PIN "${vexo_test_pin}" CACHE STRING
      "SHA-256 (hex) of the vendor signer's public key info; only programs it signed are started" FORCE)
endif()
set(VEXO_TEST_PIN_IN_USE "${vexo_test_pin}" CACHE INTERNAL "")
# The Linux build has no system store of code-signing roots: it trusts these.
set(VEXO_CODE_SIGNING_ROOTS ${VEXO_TEST_SIGNING_KEYS}/root.pem CACHE FILEPATH
    "PEM file of the roots the Linux build's signature check trusts")
# Test programs signed in every way the check must judge (sign-test-programs.sh).
set(VEXO_SIGNED_TEST_DIR ${VEXO_CODESIGN_DIR}/signed)

# vexo_sign_test_program(<target-name> <input.exe> <name> [DEPENDS ...]
#                        [KINDS <kind>=<file>...])
# A target that makes <name>-signed.exe, -tampered, -unsigned, -other and
# -untrusted and the other copies of sign-test-programs.sh in
# VEXO_SIGNED_TEST_DIR from <input.exe>, and <name>-<kind>.exe, each <file>
# signed by the vendor.
function(vexo_sign_test_program target input name)
  cmake_parse_arguments(A "" "" "DEPENDS;KINDS" ${ARGN})
  set(kind_files "")
  foreach(kind ${A_KINDS})
    string(REGEX REPLACE "^[^=]*=" "" kind_file "${kind}")
    list(APPEND kind_files ${kind_file})
  endforeach()
  if(NOT VEXO_OSSLSIGNCODE OR NOT EXISTS ${VEXO_TEST_SIGNING_KEYS}/vendor.pin)
    return()
  endif()
  set(out ${VEXO_SIGNED_TEST_DIR}/${name}-signed.exe)
  add_custom_command(OUTPUT ${out}
    COMMAND bash ${VEXO_ROOT}/tools/codesign/sign-test-programs.sh ${VEXO_TEST_SIGNING_KEYS} ${input}
            ${VEXO_SIGNED_TEST_DIR} ${name} ${A_KINDS}
    DEPENDS ${input} ${A_DEPENDS} ${kind_files} ${VEXO_ROOT}/tools/codesign/sign-test-programs.sh
            ${VEXO_ROOT}/tools/codesign/older-version.py ${VEXO_ROOT}/tools/codesign/restamp.py
            ${VEXO_TEST_SIGNING_KEYS}/nc-vendor.pem
    COMMENT "Signing test copies of ${name}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()
