#!/usr/bin/env bash
# Takes the README's screenshots of the desktop program on Linux: the Qt build under Xvfb,
# with no window manager, so each shows the window's client area alone.
#   scripts/screenshots.sh [SORVALE]   (default: the release preset's build)
# Writes docs/main-window.png (the least size in the desktop's font, with the sample file
# given at start), docs/main-window-twice.png (twice as wide and tall), docs/about-window.png,
# and both windows on a 200 % screen (docs/main-window-200.png, docs/about-window-200.png);
# then, with a long file given at start, docs/qt-main-window-before.png, -running.png (Make
# List pressed: Cancel, the other controls disabled, how far the run is), -done.png (the
# status line) and -cancelled.png (a run stopped by Esc); last, in German,
# docs/qt-main-window-de.png (a list made) and docs/qt-open-dialog-de.png (Qt's file dialog
# in the same language).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" xvfb xauth xdotool imagemagick
exe="$(realpath "${1:-$root/build/release/ui/qt/sorvale}")"

if [ -z "${SORVALE_IN_XVFB:-}" ]; then
    export SORVALE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$exe"
fi

work="$(mktemp -d)"
cd "$work"
"$exe" "$root/examples/itemdata.txt" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
main="$(xdotool search --sync --onlyvisible --name '^Sorvale$' | head -n 1)"
sleep 1
import -window "$main" "$root/docs/main-window.png"
read -r width height < <(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p')
xdotool windowsize --sync "$main" $((2 * width)) $((2 * height))
sleep 1
import -window "$main" "$root/docs/main-window-twice.png"
xdotool windowsize --sync "$main" "$width" "$height"
sleep 1
# About, by its access key: its place follows the font.
about_window() {
    xdotool windowfocus --sync "$1"
    xdotool key alt+a
    about="$(xdotool search --sync --onlyvisible --name '^About$' | head -n 1)"
    sleep 1
    import -window "$about" "$2"
}
about_window "$main" "$root/docs/about-window.png"
kill "$pid"
wait "$pid" || true

# On a 200 % screen.
QT_SCALE_FACTOR=2 "$exe" "$root/examples/itemdata.txt" &
pid=$!
main="$(xdotool search --sync --onlyvisible --name '^Sorvale$' | head -n 1)"
sleep 1
import -window "$main" "$root/docs/main-window-200.png"
about_window "$main" "$root/docs/about-window-200.png"
kill "$pid"
wait "$pid" || true

# The whole screen, cut to the window: what the user sees of it, whatever it is drawing.
shoot() {
    local x y w h
    eval "$(xdotool getwindowgeometry --shell "$1")"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}
# About 6 GB of C-Grade items, then the sample file: a run of some seconds for its D-Grade
# items, even from the page cache.
{ yes $'[an item with a longish name]\tcrystal_type=c\r' || true; } | head -c 6000M >long.txt
cat "$root/examples/itemdata.txt" >>long.txt
"$exe" "$work/long.txt" &
pid=$!
main="$(xdotool search --sync --onlyvisible --name '^Sorvale$' | head -n 1)"
sleep 1
shoot "$main" "$root/docs/qt-main-window-before.png"
# Enter: Make List.
xdotool windowfocus --sync "$main"
xdotool key Return
sleep 0.5
shoot "$main" "$root/docs/qt-main-window-running.png"
# The list appears, by its name, when it is whole.
until [ -e "List of items D-Grade.txt" ]; do sleep 0.2; done
sleep 1
xdotool mousemove 0 0
shoot "$main" "$root/docs/qt-main-window-done.png"
# Make List again, and Esc during the run: the status line says it was stopped.
xdotool windowfocus --sync "$main"
xdotool key Return
sleep 0.5
xdotool key --window "$main" Escape
sleep 1
xdotool mousemove 0 0
shoot "$main" "$root/docs/qt-main-window-cancelled.png"
kill "$pid"
wait "$pid" || true

# In German: the program's texts from its catalogue, Qt's from Qt's, numbers as German
# writes them. The locale is made here, as a clean machine has none.
mkdir -p de/locales
localedef -i de_DE -f UTF-8 "$work/de/locales/de_DE.UTF-8" 2>/dev/null || true
cp "$root/examples/itemdata.txt" de/itemdata.txt
LOCPATH="$work/de/locales" LANG=de_DE.UTF-8 LANGUAGE='' LC_ALL='' "$exe" "$work/de/itemdata.txt" &
pid=$!
main="$(xdotool search --sync --onlyvisible --name '^Sorvale$' | head -n 1)"
sleep 1
# By the keyboard: the buttons are where the German texts put them.
xdotool windowfocus --sync "$main"
xdotool key Return
until [ -e "de/List of items D-Grade.txt" ]; do sleep 0.2; done
sleep 1
xdotool mousemove 0 0
shoot "$main" "$root/docs/qt-main-window-de.png"
# "...", the next control after the path box: the open-file dialog.
xdotool mousemove --window "$main" 30 35 click 1
xdotool key Tab space
dialog="$(until xdotool search --onlyvisible --pid "$pid" --name . | grep -vx "$main"; do sleep 0.2; done | head -n 1)"
sleep 1
shoot "$dialog" "$root/docs/qt-open-dialog-de.png"
echo "Wrote docs/main-window.png, docs/main-window-twice.png, docs/about-window.png," \
    "docs/main-window-200.png, docs/about-window-200.png," \
    "docs/qt-main-window-before.png, -running.png, -done.png, -cancelled.png and, in German," \
    "docs/qt-main-window-de.png and docs/qt-open-dialog-de.png"
