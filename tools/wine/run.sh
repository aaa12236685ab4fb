#!/bin/sh
# Runs one Windows program under Wine in the build's own prefix (never the
# user's ~/.wine). Used as the cross build's test emulator.
here=$(cd "$(dirname "$0")" && pwd)
: "${VEXO_WINEPREFIX:=$here/../../build/wineprefix}"
export WINEPREFIX="$VEXO_WINEPREFIX"
. "$here/home.sh"
export WINEDEBUG="${WINEDEBUG:--all}"
# No menu entries or file associations on the host desktop, and no
# downloads of Mono or Gecko (Debian has no Gecko for Wine: the browser
# controls stay blank under Wine).
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree,mshtml=d}"
[ -f "$WINEPREFIX/system.reg" ] || "$here/prefix.sh" >/dev/null 2>&1
# The first program in a prefix starts Wine's own services, which live on and
# would keep our output pipes open (ctest then waits for them until its
# time-out). So the program writes to a file that is copied out afterwards.
out=$(mktemp "${TMPDIR:-/tmp}/vexo-wine.XXXXXX") || exec wine "$@"
wine "$@" >"$out" 2>&1
status=$?
cat "$out"
rm -f "$out"
exit $status
