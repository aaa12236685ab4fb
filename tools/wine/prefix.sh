#!/bin/sh
# Makes the test Wine prefix once; its first start is slow. Safe to call from
# several processes at once.
here=$(cd "$(dirname "$0")" && pwd)
: "${VEXO_WINEPREFIX:=$here/../../build/wineprefix}"
export WINEPREFIX="$VEXO_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i
    wineserver -w
  fi
) 9>"$WINEPREFIX.lock"
