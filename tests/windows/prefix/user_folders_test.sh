#!/bin/sh
# The Wine prefix the tests run in has user folders of its own: Documents,
# Desktop and the other shell folders are folders inside the prefix, not
# links to the host's home, where the client would write its data folder,
# settings, favourites and shortcut.
# usage: user_folders_test.sh [PREFIX]   (default: $WINEPREFIX, as tools/wine/test.sh sets it)
prefix=${1:-${WINEPREFIX:?no Wine prefix given}}
status=0
found=0
for user in "$prefix"/drive_c/users/*; do
  [ "$(basename "$user")" = Public ] && continue
  for folder in Documents Desktop; do
    found=1
    path=$user/$folder
    if [ -L "$path" ]; then
      echo "FAIL: $path links to $(readlink "$path")"
      status=1
    elif [ ! -d "$path" ]; then
      echo "FAIL: $path is missing"
      status=1
    else
      echo "ok: $path"
    fi
  done
  for link in "$user"/*; do
    [ -L "$link" ] && { echo "FAIL: $link links to $(readlink "$link")"; status=1; }
  done
done
[ $found = 1 ] || { echo "FAIL: no user folder in $prefix"; status=1; }
[ "$(cat "$prefix/.update-timestamp" 2>/dev/null)" = disable ] ||
  { echo "FAIL: Wine's prefix update would link the folders again"; status=1; }
exit $status
