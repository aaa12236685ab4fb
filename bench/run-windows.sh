#!/bin/sh
# `make bench-windows`: builds the Windows benchmark programs and runs each
# under Wine on a virtual display (or the current one), printing its figures.
#   VEXO_WINDOWS_BUILD: the Windows build folder (default: the preset's build/windows)
#   VEXO_WINEPREFIX: the Wine prefix (default: build/wineprefix)
#   VEXO_BENCH_ONLY: run only the programs whose names contain this text
#   VEXO_BENCH_PAIRS: start-up rounds of bench_startup, one run of each program a round (default 20)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}
build=${VEXO_WINDOWS_BUILD:-$root/build/windows}
cmake --preset windows -B "$build" >/dev/null
programs=$(grep -F -- "${VEXO_BENCH_ONLY:-}" "$build/bench-programs.txt")
targets=$(for p in $programs; do basename "$p" .exe; done)
# shellcheck disable=SC2086
cmake --build "$build" -j"$jobs" --target $targets

export VEXO_WINEPREFIX="${VEXO_WINEPREFIX:-$root/build/wineprefix}"
"$root/tools/wine/prefix.sh"
runall='for p in '"$(echo $programs)"'; do echo "== $p"; "'"$root"'/tools/wine/run.sh" "'"$build"'/$p" || s=1; done; exit ${s:-0}'
if [ -n "${DISPLAY:-}" ]; then
  sh -c "$runall"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "$runall"
fi
