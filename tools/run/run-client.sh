#!/bin/sh
# `make run`: builds vexo.exe for the sandbox profile (the default hosts),
# starts the sandbox services, and starts the client under Wine on the
# current display, or on Xvfb when there is none. A screenshot of the main
# window is kept as build/run-screenshot.png.
#   VEXO_RUN_SECONDS=N  on Xvfb, how long the client runs before it is ended (default 20)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs" --target vexo http_trust_ca
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$jobs" --target vexo-sandbox

pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

# The sandbox, unless one already serves the announcement page's port.
if ! curl -s -o /dev/null --max-time 2 http://127.0.0.1:18085/; then
  mkdir -p build/run
  build/linux/tools/sandbox/vexo-sandbox --ca-dir build/run/sandbox-ca >build/run/sandbox.log 2>&1 &
  pids="$pids $!"
  sleep 2
fi

# A display: the user's, or a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + $$ % 100))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids="$pids $!"
  export DISPLAY="$display"
  virtual=1
  sleep 2
else
  virtual=0
fi

export VEXO_WINEPREFIX="${VEXO_WINEPREFIX:-$root/build/wineprefix}"
"$root/tools/wine/prefix.sh"
"$here/wine-fonts.sh"
# The passport speaks HTTPS with the sandbox's own authority: trust it inside
# this prefix only.
ca=build/run/sandbox-ca/ca.pem
if [ -f "$ca" ]; then
  "$root/tools/wine/run.sh" build/windows/tests/http_trust_ca.exe <"$ca" || echo "could not trust the sandbox's authority"
fi

"$root/tools/wine/run.sh" build/windows/src/app/vexo.exe &
client=$!
pids="$client $pids"

# The screenshot, once the main window is up.
shot=build/run-screenshot.png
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
