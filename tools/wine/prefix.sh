#!/bin/sh
# Makes the test Wine prefix once; its first start is slow. Safe to call from
# several processes at once.
here=$(cd "$(dirname "$0")" && pwd)
: "${VEXO_WINEPREFIX:=$here/../../build/wineprefix}"
export WINEPREFIX="$VEXO_WINEPREFIX"
. "$here/home.sh"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i
    wineserver -w
  fi
  # Wine links a user's Documents, Desktop and the other shell folders to the
  # host's home: a test or run would write the client's data folder and
  # shortcut there. Each becomes a folder of the prefix's own (an older
  # prefix is mended too), and Wine's automatic prefix update, which would
  # link them again, is turned off for this prefix.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    rm -f "$link" && mkdir -p "$link"
  done
  [ "$(cat "$WINEPREFIX/.update-timestamp" 2>/dev/null)" = disable ] || echo disable >"$WINEPREFIX/.update-timestamp"
) 9>"$WINEPREFIX.lock"
