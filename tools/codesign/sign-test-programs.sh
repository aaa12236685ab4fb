#!/bin/bash
# Signs a test program in every way the updater must judge, into OUT:
#   NAME-signed.exe     by the vendor's signer (the only one to be started)
#   NAME-tampered.exe   the signed file with one byte of its code flipped
#   NAME-unsigned.exe   as built
#   NAME-other.exe      by another signer under the same trusted root
#   NAME-untrusted.exe  by the vendor's key certified by an untrusted root
#   tools/codesign/sign-test-programs.sh KEYS INPUT.exe OUT NAME
set -euo pipefail
keys=$1 input=$2 out=$3 name=$4
mkdir -p "$out"
sign() {  # cert key output
  rm -f "$3"
  osslsigncode sign -certs "$1" -key "$2" -h sha256 -n "Vexo" -in "$input" -out "$3" > /dev/null
}
cp "$input" "$out/$name-unsigned.exe"
sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-signed.exe"
sign "$keys/other.pem" "$keys/other.key" "$out/$name-other.exe"
sign "$keys/rogue-vendor.pem" "$keys/vendor.key" "$out/$name-untrusted.exe"
cp "$out/$name-signed.exe" "$out/$name-tampered.exe"
# One byte in the middle of the file, inside the signed image.
size=$(stat -c %s "$input")
offset=$((size / 2))
byte=$(od -An -tu1 -j "$offset" -N1 "$out/$name-tampered.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
  dd of="$out/$name-tampered.exe" bs=1 seek="$offset" conv=notrunc status=none
