#!/usr/bin/env bash
# The desktop program's window, as an X11 dock sees it: its class (WM_CLASS) must be the
# one the desktop entry names in StartupWMClass, or the dock cannot match window and
# launcher. Runs the program under Xvfb.
#   desktop_identity.sh SORVALE DESKTOP_ENTRY
set -euo pipefail
program="$1"
entry="$2"
if [ -z "${SORVALE_IN_XVFB:-}" ]; then
    export SORVALE_IN_XVFB=1
    exec xvfb-run -a "$0" "$@"
fi
QT_QPA_PLATFORM=xcb "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
# Waits for the window to be shown (ctest's time limit ends a wait that never does).
window="$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Sorvale$' | head -n 1)"
# WM_CLASS(STRING) = "instance", "class"
class="$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')"
wanted="$(sed -n 's/^StartupWMClass=//p' "$entry")"
echo "window class: '$class'; StartupWMClass: '$wanted'"
[ -n "$class" ] && [ "$class" = "$wanted" ]
