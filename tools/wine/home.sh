# Sourced after WINEPREFIX is set: Wine (its first boot above all) writes
# menus, icons and MIME data under the XDG folders, by default the user's
# ~/.config, ~/.local and ~/.cache. They become folders beside the prefix,
# inside the build folder.
export XDG_CONFIG_HOME="$WINEPREFIX-xdg/config" XDG_DATA_HOME="$WINEPREFIX-xdg/data" \
  XDG_CACHE_HOME="$WINEPREFIX-xdg/cache" XDG_STATE_HOME="$WINEPREFIX-xdg/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
