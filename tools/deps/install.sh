#!/bin/sh
# Installs what the build and the tests need and is not there yet: Debian
# packages (tools/deps/debian-packages.txt) and npm packages (tools/deps/package.json).
set -e
here=$(cd "$(dirname "$0")" && pwd)
missing=""
for p in $(grep -v '^#' "$here/debian-packages.txt" | grep -v '^$'); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
if [ -f "$here/package.json" ] && command -v npm >/dev/null 2>&1; then
  if [ ! -d "$here/node_modules" ] || [ "$here/package.json" -nt "$here/node_modules" ]; then
    (cd "$here" && npm install --no-audit --no-fund --loglevel=error && touch node_modules)
  fi
fi
