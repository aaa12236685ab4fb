#!/bin/bash
# Builds the two programs (target vexo) in another build folder with the
# settings of a first build (toolchain, build type, hosts, version, pin,
# signing), changed by the cmake arguments given after the folders.
#   tools/release/build-again.sh FIRST_BUILD SECOND_BUILD [-DVAR=VALUE...]
set -euo pipefail
first=$(realpath "$1") second=$(realpath -m "$2")
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
cache() { sed -n "s/^$1:[A-Z]*=//p" "$first/CMakeCache.txt"; }
args=()
for var in CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE VEXO_SANDBOX_PORT_BASE VEXO_VENDOR_SIGNER_PIN VEXO_REPRODUCIBLE \
  VEXO_VERSION VEXO_SIGN_CERT VEXO_SIGN_KEY VEXO_SIGN_TIME VEXO_TEST_QUERIES; do
  value=$(cache "$var")
  [ -z "$value" ] || args+=("-D$var=$value")
done
for var in $(sed -n 's/^\(VEXO_[A-Za-z0-9]*Host[0-9]*\|VEXO_BulletinUrl\|VEXO_VendorSite\):.*/\1/p' "$first/CMakeCache.txt"); do
  args+=("-D$var=$(cache "$var")")
done
# Through the compiler cache when there is one: only the link steps are new.
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$second" -DVEXO_TESTS=OFF "${args[@]}" "$@" >/dev/null
cmake --build "$second" -j"${JOBS:-2}" --target vexo >/dev/null
