#!/bin/sh
# `make run`: builds vexo.exe for the sandbox profile (the default hosts),
# starts the sandbox services (with the provider pages of
# tests/fixtures/providers, so that searches find something), and starts the
# client under Wine on the current display, or on Xvfb when there is none.
# A screenshot of the screen with the main window is kept as
# build/run-screenshot.png.
#   VEXO_RUN_SECONDS=N   on Xvfb, how long the client runs before it is ended (default 20)
#   VEXO_WINDOWS_BUILD   the Windows build folder (default: the preset's build/windows)
#   VEXO_LINUX_BUILD     the native build folder with the sandbox (default: build/linux)
#   VEXO_WINEPREFIX      the Wine prefix (default: build/run/wineprefix, the client's own)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}

winbuild=${VEXO_WINDOWS_BUILD:-$root/build/windows}
cmake --preset windows -B "$winbuild" >/dev/null
cmake --build "$winbuild" -j"$jobs" --target vexo http_trust_ca
linbuild=${VEXO_LINUX_BUILD:-$root/build/linux}
cmake --preset linux -B "$linbuild" >/dev/null
cmake --build "$linbuild" -j"$jobs" --target vexo-sandbox

run=$root/build/run
mkdir -p "$run"
export VEXO_WINEPREFIX="${VEXO_WINEPREFIX:-$run/wineprefix}"
export WINEPREFIX="$VEXO_WINEPREFIX" WINEDEBUG=-all
. "$root/tools/wine/home.sh"

pids=""
client=""
cleanup() {
  # A client that has already ended must not stop the cleanup (set -e): the
  # sandbox would outlive the run and hold its ports.
  [ -z "$client" ] || kill "$client" 2>/dev/null || true
  # The client's wineserver, so that no Wine process outlives the display.
  wineserver -k 2>/dev/null || true
  for p in $pids; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The sandbox, unless one already serves the announcement page's port (its
# authority is then the one it made in build/run/sandbox-ca, if it is ours).
ca=$run/sandbox-ca/ca.pem
if ! curl -s -o /dev/null --max-time 2 http://127.0.0.1:18085/; then
  "$linbuild/tools/sandbox/vexo-sandbox" --ca-dir "$run/sandbox-ca" --providers "$root/tests/fixtures/providers" \
    >"$run/sandbox.log" 2>&1 &
  sandbox=$!
  pids="$pids $sandbox"
  i=0
  until grep -q '^ca ' "$run/sandbox.log" 2>/dev/null; do
    if ! kill -0 "$sandbox" 2>/dev/null || [ $i -ge 300 ]; then
      echo "run-client: the sandbox did not start:"
      cat "$run/sandbox.log"
      exit 1
    fi
    sleep 0.1
    i=$((i + 1))
  done
fi

# A display: the user's, or a virtual one on the first free number.
if [ -z "${DISPLAY:-}" ]; then
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
  pids="$pids $!"
  export DISPLAY=":$n"
  virtual=1
  i=0
  until xdpyinfo >/dev/null 2>&1; do
    [ $i -ge 100 ] && { echo "run-client: Xvfb did not start"; cat "$run/xvfb.log"; exit 1; }
    sleep 0.1
    i=$((i + 1))
  done
else
  virtual=0
fi

"$root/tools/wine/prefix.sh"
"$here/wine-fonts.sh"
# The passport speaks HTTPS with the sandbox's own authority: trust it inside
# this prefix only.
if [ -f "$ca" ]; then
  "$root/tools/wine/run.sh" "$winbuild/tests/http_trust_ca.exe" <"$ca" || echo "run-client: could not trust the sandbox's authority"
else
  echo "run-client: no authority of the sandbox at $ca: logging in will fail"
fi

"$root/tools/wine/run.sh" "$winbuild/src/program/vexo.exe" &
client=$!

# The screenshot, once the main window is up.
shot=$root/build/run-screenshot.png
for _ in $(seq 1 60); do
  if xwininfo -root -tree 2>/dev/null | grep -q "Vexo"; then break; fi
  sleep 1
done
sleep 3
if import -window root "$shot" 2>/dev/null; then echo "screenshot: $shot"; fi

if [ "$virtual" = 1 ]; then
  sleep "${VEXO_RUN_SECONDS:-20}"
else
  echo "the client runs on $DISPLAY; close its window to end"
  wait "$client" || true
fi
