# Sourced by the scripts that run the Windows build here: a private wine prefix for one run.
#   wine_begin FOLDER   makes FOLDER/wine (a new prefix: ~30 s on the first start), exports WINEPREFIX and the rest
#   wine_run ARGS...    runs a Windows program under wine64 in it
#   wine_end            ends that prefix's wine server (the caller removes FOLDER)
# Quiet (WINEDEBUG=-all), without the .NET and HTML engines wine would offer to install, and without a display
# unless the caller sets DISPLAY after wine_begin.

wine_program() {
  local candidate
  for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 /usr/lib/wine64/wine64; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { printf '%s' "$candidate"; return 0; }
  done
  echo "wine64 is missing: scripts/install-windows-deps installs it" >&2
  return 1
}

wine_begin() {
  WINE64="$(wine_program)" || return 1
  WINESERVER="$(dirname "$WINE64")/wineserver"
  export WINEPREFIX="$1/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  mkdir -p "$WINEPREFIX"
  (unset DISPLAY; "$WINE64" wineboot --init >/dev/null 2>&1) || { echo "wine could not make its prefix" >&2; return 1; }
  "$WINESERVER" -w 2>/dev/null || true
}

wine_run() {
  "$WINE64" "$@"
}

wine_end() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && [ -n "${WINESERVER:-}" ] && "$WINESERVER" -k 2>/dev/null || true
}
