#!/bin/sh
# Runs the Windows build's tests under Wine, on a virtual display, with one
# wineserver kept alive for the whole run.
# usage: tools/wine/test.sh [ctest arguments...]
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
: "${VEXO_WINEPREFIX:=$root/build/wineprefix}"
export VEXO_WINEPREFIX WINEPREFIX="$VEXO_WINEPREFIX" WINEDEBUG=-all
"$here/prefix.sh"
inner='wineserver -p 30; ctest --preset windows "$@"; s=$?; wineserver -k 2>/dev/null; exit $s'
if [ -n "${DISPLAY:-}" ] && [ -z "${VEXO_FORCE_XVFB:-}" ]; then
  cd "$root" && sh -c "$inner" sh "$@"
else
  cd "$root" && xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "$inner" sh "$@"
fi
