#!/bin/sh
# Runs one Windows program under Wine in the build's own prefix (never the
# user's ~/.wine). Used as the cross build's test emulator.
here=$(cd "$(dirname "$0")" && pwd)
: "${VEXO_WINEPREFIX:=$here/../../build/wineprefix}"
export WINEPREFIX="$VEXO_WINEPREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
# No menu entries or file associations on the host desktop, and no
# downloads of Mono or Gecko.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d}"
[ -f "$WINEPREFIX/system.reg" ] || "$here/prefix.sh" >/dev/null 2>&1
exec wine "$@"
