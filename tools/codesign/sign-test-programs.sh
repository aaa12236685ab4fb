#!/bin/bash
# Signs a test program in every way the updater must judge, into OUT:
#   NAME-signed.exe     by the vendor's signer (the only one to be started)
#   NAME-tampered.exe   the signed file with one byte of its code flipped
#   NAME-unsigned.exe   as built
#   NAME-other.exe      by another signer under the same trusted root
#   NAME-untrusted.exe  by the vendor's key certified by an untrusted root
#   NAME-md5.exe, NAME-sha1.exe   by the vendor, with a weak image digest
#   NAME-certsign.exe   by the vendor's key in a certificate for signing certificates only
#   NAME-mail.exe       by the vendor's key in a certificate for e-mail, not code
#   NAME-stamped.exe    by the vendor, time-stamped in 2017
#   NAME-expired.exe    by the vendor's certificate that expired in 2018, no time stamp
#   NAME-expired-stamped.exe       the same, time-stamped in 2017 while it was valid
#   NAME-expired-late-stamped.exe  the same, time-stamped in 2019 after it expired
#   NAME-expired-stamped-tampered.exe  the time-stamped one with a byte of its code flipped
#   NAME-ca.exe, NAME-ca-flag.exe  by the vendor's key in a CA certificate
#                       (CA:TRUE with keyCertSign, CA:TRUE alone)
#   NAME-certsign-too.exe  by the vendor's key in an end entity's
#                       certificate that may also sign certificates
#   NAME-pathlen.exe    by the vendor's key under a CA below one that may have none
#   NAME-name-constraint.exe  by the vendor's key outside its CA's permitted names
#   NAME-future-stamped.exe  by the vendor's certificate valid from 2040,
#                       time-stamped in 2041
#   NAME-sha1-stamped.exe, NAME-md5-stamped.exe  the expired certificate,
#                       time-stamped in 2017 by a stamp made with a weak hash
#   NAME-now-stamped.exe  by the vendor, time-stamped now by an authority
#                       signing with SHA-256 (restamp.py)
#   NAME-sha1-authority-stamped.exe, NAME-md5-authority-stamped.exe  the same,
#                       the authority signing with SHA-1 or MD5
#   NAME-older.exe      by the vendor, the version resource one lower
#   NAME-extra-cert.exe  by the vendor, another signer's certificate in the bag
#   NAME-nested.exe     by the vendor, another signer's signature nested in it
#   NAME-blob.exe       by the vendor, an unauthenticated blob in its signer info
#   NAME-KIND.exe       for each KIND=FILE given: FILE signed by the vendor
#   tools/codesign/sign-test-programs.sh KEYS INPUT.exe OUT NAME [KIND=FILE...]
set -euo pipefail
keys=$1 input=$2 out=$3 name=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
sign() {  # cert key output [osslsigncode options...]
  local cert=$1 key=$2 output=$3
  shift 3
  rm -f "$output"
  osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n "Vexo" "$@" -in "$input" -out "$output" > /dev/null
}
# osslsigncode's own time-stamp authority at a fixed time: no network.
stamp_2017=(-TSA-certs "$keys/tsa-chain.pem" -TSA-key "$keys/tsa.key" -TSA-time 1483228800)
stamp_2019=(-TSA-certs "$keys/tsa-chain.pem" -TSA-key "$keys/tsa.key" -TSA-time 1546300800)
stamp_2041=(-TSA-certs "$keys/tsa-chain.pem" -TSA-key "$keys/tsa.key" -TSA-time 2240611200)
flip_middle_byte() {  # file: one byte in the middle, inside the signed image
  local size offset byte
  size=$(stat -c %s "$input")
  offset=$((size / 2))
  byte=$(od -An -tu1 -j "$offset" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$1" bs=1 seek="$offset" conv=notrunc status=none
}
cp "$input" "$out/$name-unsigned.exe"
sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-signed.exe"
sign "$keys/other.pem" "$keys/other.key" "$out/$name-other.exe"
sign "$keys/rogue-vendor.pem" "$keys/vendor.key" "$out/$name-untrusted.exe"
sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-md5.exe" -h md5
sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-sha1.exe" -h sha1
sign "$keys/certsign-vendor.pem" "$keys/vendor.key" "$out/$name-certsign.exe"
sign "$keys/mail-vendor.pem" "$keys/vendor.key" "$out/$name-mail.exe"
sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-stamped.exe" "${stamp_2017[@]}"
sign "$keys/expired-vendor.pem" "$keys/vendor.key" "$out/$name-expired.exe"
sign "$keys/expired-vendor.pem" "$keys/vendor.key" "$out/$name-expired-stamped.exe" "${stamp_2017[@]}"
sign "$keys/expired-vendor.pem" "$keys/vendor.key" "$out/$name-expired-late-stamped.exe" "${stamp_2019[@]}"
cp "$out/$name-signed.exe" "$out/$name-tampered.exe"
flip_middle_byte "$out/$name-tampered.exe"
cp "$out/$name-expired-stamped.exe" "$out/$name-expired-stamped-tampered.exe"
flip_middle_byte "$out/$name-expired-stamped-tampered.exe"
sign "$keys/ca-vendor.pem" "$keys/vendor.key" "$out/$name-ca.exe"
sign "$keys/ca-flag-vendor.pem" "$keys/vendor.key" "$out/$name-ca-flag.exe"
sign "$keys/certsign-too-vendor.pem" "$keys/vendor.key" "$out/$name-certsign-too.exe"
sign "$keys/pathlen-chain.pem" "$keys/vendor.key" "$out/$name-pathlen.exe"
sign "$keys/nc-chain.pem" "$keys/vendor.key" "$out/$name-name-constraint.exe"
sign "$keys/future-vendor.pem" "$keys/vendor.key" "$out/$name-future-stamped.exe" "${stamp_2041[@]}"
for weak in sha1 md5; do
  # A SHA-256 signature; only the stamp added to it is made with the weak hash.
  rm -f "$out/$name-$weak-stamped.exe"
  osslsigncode add -h "$weak" "${stamp_2017[@]}" -in "$out/$name-expired.exe" -out "$out/$name-$weak-stamped.exe" \
    > /dev/null
done
python3 "$here/restamp.py" "$keys" "$out/$name-stamped.exe" "$out/$name-now-stamped.exe" sha256
for weak in sha1 md5; do
  python3 "$here/restamp.py" "$keys" "$out/$name-stamped.exe" "$out/$name-$weak-authority-stamped.exe" "$weak"
done
older=$(mktemp "$out/.older.XXXXXX")
python3 "$here/older-version.py" "$input" "$older"
input=$older sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-older.exe"
rm -f "$older"
sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-extra-cert.exe" -ac "$keys/other.pem"
sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-blob.exe" -addUnauthenticatedBlob
rm -f "$out/$name-nested.exe"
osslsigncode sign -nest -certs "$keys/other.pem" -key "$keys/other.key" -h sha256 \
  -in "$out/$name-signed.exe" -out "$out/$name-nested.exe" > /dev/null
for kind_file in "$@"; do
  input=${kind_file#*=} sign "$keys/vendor.pem" "$keys/vendor.key" "$out/$name-${kind_file%%=*}.exe"
done
