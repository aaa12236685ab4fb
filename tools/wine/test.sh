#!/bin/sh
# Runs the Windows build's tests under Wine, on a virtual display, with one
# wineserver kept alive for the whole run. The sandbox services run natively
# on loopback meanwhile (the native build is made first by `make test`), and
# their test authority is trusted inside the test prefix only.
# usage: tools/wine/test.sh [ctest arguments...]
#   VEXO_WINDOWS_BUILD: the Windows build folder (default: the preset's build/windows)
#   VEXO_SANDBOX: the native vexo-sandbox program (default: build/linux's)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
: "${VEXO_WINEPREFIX:=$root/build/wineprefix}"
: "${VEXO_SANDBOX:=$root/build/linux/tools/sandbox/vexo-sandbox}"
export VEXO_WINEPREFIX WINEPREFIX="$VEXO_WINEPREFIX" WINEDEBUG=-all
. "$here/home.sh"
"$here/prefix.sh"

if [ -n "${VEXO_WINDOWS_BUILD:-}" ]; then
  build=$VEXO_WINDOWS_BUILD
  ctest_cmd="ctest --test-dir $build --output-on-failure"
else
  build=$root/build/windows
  ctest_cmd="ctest --preset windows"
fi

# The sandbox, stopped again by its own process id when the tests are done.
sandbox_pid=""
stop_sandbox() { [ -n "$sandbox_pid" ] && kill "$sandbox_pid" 2>/dev/null && wait "$sandbox_pid" 2>/dev/null; }
trap stop_sandbox EXIT
trap 'exit 130' INT TERM
cadir=$root/build/sandbox-ca
if [ -x "$VEXO_SANDBOX" ]; then
  log=$root/build/sandbox-wine.log
  "$VEXO_SANDBOX" --ca-dir "$cadir" >"$log" 2>&1 &
  sandbox_pid=$!
  i=0
  while [ $i -lt 300 ] && ! grep -q '^ca ' "$log" 2>/dev/null; do
    kill -0 "$sandbox_pid" 2>/dev/null || { echo "test.sh: the sandbox did not start:"; cat "$log"; sandbox_pid=""; break; }
    sleep 0.1; i=$((i + 1))
  done
else
  echo "test.sh: no sandbox at $VEXO_SANDBOX; tests that need it will fail"
fi
# Trusted from inside the same wineserver and display as the tests: a Wine
# process started outside them leaves a server without a display behind.
trust=":"
if [ -f "$cadir/ca.pem" ] && [ -f "$build/tests/http_trust_ca.exe" ]; then
  trust="\"$here/run.sh\" \"$build/tests/http_trust_ca.exe\" <\"$cadir/ca.pem\" || echo 'test.sh: could not trust the sandbox authority'"
fi
# The test code-signing root likewise (the updater's signature tests).
signroot=$root/build/codesign-keys/root.pem
if [ -f "$signroot" ] && [ -f "$build/tests/http_trust_ca.exe" ]; then
  trust="$trust; \"$here/run.sh\" \"$build/tests/http_trust_ca.exe\" <\"$signroot\" || echo 'test.sh: could not trust the code-signing test root'"
fi

# The screen DPI test sets the prefix's LogPixels for a while; one that was
# cut off before putting it back must not leave the next run at another DPI.
reset_dpi='wine reg delete "HKCU\\Control Panel\\Desktop" /v LogPixels /f >/dev/null 2>&1'
# A test that crashes ends at once with Wine's backtrace on its output, rather
# than waiting on the crash dialog until ctest's time-out.
no_dialog='wine reg add "HKCU\\Software\\Wine\\WineDbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1'
inner='wineserver -p 30; '"$trust"'; '"$reset_dpi"'; '"$no_dialog"'; '"$ctest_cmd"' "$@"; s=$?; wineserver -k 2>/dev/null; exit $s'
if [ -n "${DISPLAY:-}" ] && [ -z "${VEXO_FORCE_XVFB:-}" ]; then
  cd "$root" && sh -c "$inner" sh "$@"
else
  cd "$root" && xvfb-run -a -s "-screen 0 1600x1200x24" sh -c "$inner" sh "$@"
fi
status=$?
stop_sandbox
sandbox_pid=""
exit $status
