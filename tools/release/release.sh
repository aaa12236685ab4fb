#!/bin/bash
# `make release`: the Windows programs for the given hosts, stripped, signed
# and reproducible, in dist/:
#   dist/vexo.exe        the signed client (it carries the signed updater)
#   dist/SHA256SUMS      its SHA-256 sum, in the form `sha256sum -c` reads
#   dist/bulletin.html   the update bulletin for this version: name, version,
#                        status, address of vexo.exe, notes
# The build is build/release; the debug files (vexo.exe.debug,
# Updata.exe.debug) stay there beside the unsigned programs.
#
# Settings (environment or make variables):
#   HOSTS      a hosts file: one "Name value" a line (CloudApiHost ... ProviderHost5,
#              BulletinUrl, VendorSite; "#" starts a comment). Names it leaves out keep
#              the sandbox profile, which is also the default for all of them.
#   SIGN_CERT  the vendor signer's certificate (PEM, may hold its chain)
#   SIGN_KEY   its private key (PEM)        default for both: the test keys
#   DOWNLOAD_URL  the address the bulletin gives for vexo.exe
#              (default: files/vexo.exe beside the bulletin page)
#   NOTES      the bulletin's notes (UTF-8; "</p><p>" between paragraphs)
#   JOBS       parallel build jobs
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VEXO_RELEASE_BUILD:-$root/build/release}
dist=${VEXO_DIST:-$root/dist}
jobs=${JOBS:-$(nproc)}

keys=$root/build/codesign-keys
if [ -z "${SIGN_CERT:-}" ] || [ -z "${SIGN_KEY:-}" ]; then
  bash "$root/tools/codesign/make-test-keys.sh" "$keys"
  SIGN_CERT=$keys/vendor.pem SIGN_KEY=$keys/vendor.key
  echo "release: signed with the TEST keys ($keys)"
fi
cert=$(realpath "$SIGN_CERT") key=$(realpath "$SIGN_KEY")
# The updater starts only what this signer signed: the build pins its key.
pin=$(openssl x509 -in "$cert" -pubkey -noout | openssl pkey -pubin -outform DER | sha256sum | cut -d' ' -f1)
# The signing time is the commit's: the same checkout signs to the same bytes.
time=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
[ -n "$time" ] || echo "release: not a git checkout; the signatures carry the clock's time"

names="CloudApiHost PassportHost OfflineCaptchaHost PortalHost PlayApiHost NoticeHost TvHost
ProviderHost1 ProviderHost2 ProviderHost3 ProviderHost4 ProviderHost5 BulletinUrl VendorSite"
declare -A given=()
if [ -n "${HOSTS:-}" ]; then
  while read -r name value rest; do
    case "$name" in '' | \#*) continue ;; esac
    case " $(echo $names) " in *" $name "*) ;; *) echo "release: unknown host name '$name' in $HOSTS" >&2; exit 1 ;; esac
    [ -n "$value" ] && [ -z "$rest" ] || { echo "release: '$name' needs one value in $HOSTS" >&2; exit 1; }
    given[$name]=$value
  done <"$HOSTS"
fi
hostargs=()
for name in $names; do
  if [ -n "${given[$name]:-}" ]; then hostargs+=("-DVEXO_$name=${given[$name]}"); else hostargs+=("-UVEXO_$name"); fi
done

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVEXO_TESTS=OFF -DVEXO_TEST_QUERIES=OFF -DVEXO_REPRODUCIBLE=ON \
  -DVEXO_VENDOR_SIGNER_PIN="$pin" -DVEXO_SIGN_CERT="$cert" -DVEXO_SIGN_KEY="$key" -DVEXO_SIGN_TIME="$time" \
  "${hostargs[@]}" >/dev/null
cmake --build "$build" -j"$jobs" --target vexo

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache VEXO_VERSION)
bulletin=$(cache VEXO_BulletinUrl)
download=${DOWNLOAD_URL:-${bulletin%/*}/files/vexo.exe}
notes=${NOTES:-Vexo云播放影音盒 Ver $version}

rm -rf "$dist"
mkdir -p "$dist"
bash "$root/tools/release/sign.sh" "$cert" "$key" "$time" "$build/src/program/vexo.exe" "$dist/vexo.exe"
# The page the update check reads (name + ".exe" is the file the updater
# saves; the version is compared with the client's own) and the updater
# shows (address, notes). UTF-8, as the check converts it.
{
  printf '<html><head><meta charset="utf-8"><title>Vexo</title></head><body>'
  printf '<p>名称：[vexo]</p><p>版本：[Ver %s]</p><p>状态：[0]</p><p>地址：[%s]</p>' "$version" "$download"
  printf '<p>更新内容：[%s</p><p style="color:#888">]</p></body></html>\n' "$notes"
} >"$dist/bulletin.html"
(cd "$dist" && sha256sum vexo.exe >SHA256SUMS)
echo "release: Ver $version in $dist"
for f in "$build/src/program/vexo.exe" "$build/src/update/updater/Updata.exe" "$dist/vexo.exe"; do
  printf '  %-60s %10d bytes\n' "${f#"$root"/}" "$(stat -c %s "$f")"
done
cat "$dist/SHA256SUMS"
