#!/bin/bash
# Signs a program with the vendor's key (Authenticode, SHA-256), without a
# time-stamp server: the signing time is the one given (the release passes
# the commit's time, so that signing the same program again gives the same
# bytes), or the clock's when none is given.
#   tools/release/sign.sh CERT KEY TIME INPUT.exe [OUTPUT.exe]   (in place without OUTPUT)
set -euo pipefail
cert=$1 key=$2 time=$3 input=$4 output=${5:-$4}
tmp=$(mktemp "$output.XXXXXX")
trap 'rm -f "$tmp"' EXIT
rm -f "$tmp"
args=(sign -certs "$cert" -key "$key" -h sha256 -n "Vexo" -in "$input" -out "$tmp")
[ -z "$time" ] || args+=(-time "$time")
osslsigncode "${args[@]}" >/dev/null
mv -f "$tmp" "$output"
trap - EXIT
