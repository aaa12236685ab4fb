#!/bin/bash
# Builds the two programs a second time in another build folder, with the
# first build's settings, and checks that the files are the same byte for
# byte: no time stamp, no build folder and no checkout path inside them or
# their debug files. Prints the programs' sizes.
#   tools/release/check-reproducible.sh FIRST_BUILD SECOND_BUILD
set -euo pipefail
first=$(realpath "$1") second=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/tools/release/build-again.sh" "$first" "$second"

status=0
for file in src/program/vexo.exe src/update/updater/Updata.exe; do
  for f in "$file" "$file.debug"; do
    if cmp -s "$first/$f" "$second/$f"; then
      echo "same: $f ($(stat -c %s "$first/$f") bytes)"
    else
      echo "DIFFERENT: $f"; cmp "$first/$f" "$second/$f" | head -1 || true; status=1
    fi
    for path in "$root" "$first" "$second"; do
      if grep -q -a -F "$path" "$second/$f"; then echo "BUILD PATH $path in $f"; status=1; fi
    done
  done
  # The PE header's link time (COFF TimeDateStamp) is zero.
  pe=$(od -An -tu4 -j 60 -N4 "$second/$file" | tr -d ' ')
  stamp=$(od -An -tu4 -j $((pe + 8)) -N4 "$second/$file" | tr -d ' ')
  if [ "$stamp" != 0 ]; then echo "TIME STAMP $stamp in $file"; status=1; fi
done
[ $status = 0 ] && echo "the programs are reproducible"
exit $status
