#!/usr/bin/env bash
# Takes the README's screenshots of the Windows desktop program: sorvale.exe under Wine, in
# a Wine virtual desktop on Xvfb (so Wine draws the window frames as Windows does), with
# Wine's MS Sans Serif and Tahoma in the prefix, as on Windows.
#   scripts/windows-screenshots.sh [SORVALE_EXE]   (default: the windows preset's build)
# Writes docs/windows-main-window.png and docs/windows-about-window.png, and the main window
# made as small as it goes (docs/windows-main-window-minimum.png) and twice its size
# (docs/windows-main-window-twice.png), sized by dragging its corner; then a long run
# (docs/windows-main-window-running.png) stopped by Esc (docs/windows-main-window-cancelled.png);
# last, on a 200 % screen, docs/windows-main-window-200.png (a list of 1,234,567 items made:
# the status line on two lines) and docs/windows-about-window-200.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" wine64 fonts-wine xvfb xauth xdotool imagemagick
exe="$(realpath "${1:-$root/build/windows/ui/win32/sorvale.exe}")"

if [ -z "${SORVALE_IN_XVFB:-}" ]; then
    export SORVALE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 800x700x24" "$0" "$exe"
fi

export WINEPREFIX="$(mktemp -d)/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
wine=/usr/lib/wine/wine64
trap '/usr/lib/wine/wineserver -k || true; rm -rf "$(dirname "$WINEPREFIX")"' EXIT
"$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
cp /usr/share/wine/fonts/{sserife.fon,tahoma.ttf,tahomabd.ttf,marlett.ttf} "$WINEPREFIX/drive_c/windows/Fonts/"

work="$(mktemp -d)"
cd "$work"
"$wine" explorer /desktop=Sorvale,720x640 "$exe" >/dev/null 2>&1 &
sleep 6
desktop="$(xdotool search --name 'Sorvale - Wine desktop' | head -n 1)"
# The window as a user sees it, at the middle of the desktop.
shot() { import -window "$desktop" "$1"; }
shot main.png
convert main.png -trim +repage "$root/docs/windows-main-window.png"
# Click About: the main window's place on the desktop, then the button's within it.
read -r left top < <(convert main.png -trim -format '%X %Y\n' info: | tr -d '+')
xdotool mousemove --window "$desktop" $((left + 172)) $((top + 131)) click 1
sleep 2
shot about.png
convert about.png -trim +repage "$root/docs/windows-about-window.png"
xdotool key Escape
sleep 1

# Drags the main window's lower right corner by $1, $2 pixels.
read -r width height < <(convert main.png -trim -format '%w %h\n' info:)
corner_x=$((left + width - 3)) corner_y=$((top + height - 3))
drag() {
    xdotool mousemove --window "$desktop" "$corner_x" "$corner_y" mousedown 1
    for step in 1 2 3 4; do
        sleep 0.3
        xdotool mousemove --window "$desktop" $((corner_x + $1 * step / 4)) $((corner_y + $2 * step / 4))
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 1
    corner_x=$((corner_x + $1)) corner_y=$((corner_y + $2))
}
drag -100 -80
shot small.png
convert small.png -trim +repage "$root/docs/windows-main-window-minimum.png"
# Back to where the designed size is drawn, then 216 × 193 more: twice the client area.
read -r width height < <(convert small.png -trim -format '%w %h\n' info:)
corner_x=$((left + width - 3)) corner_y=$((top + height - 3))
drag 216 193
shot twice.png
convert twice.png -trim +repage "$root/docs/windows-main-window-twice.png"

# A long run, with the file given at start: about 4 GB of C-Grade items, then the sample
# file. Make List pressed: Cancel, how far the run is; then Esc: the run is stopped.
"$wine" taskkill /f /im sorvale.exe >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
{ yes $'[an item with a longish name]\tcrystal_type=c\r' || true; } | head -c 4000M >long.txt
cat "$root/examples/itemdata.txt" >>long.txt
"$wine" explorer /desktop=Sorvale,720x640 "$exe" "Z:$work/long.txt" >/dev/null 2>&1 &
sleep 6
shot long.png
read -r left top < <(convert long.png -trim -format '%X %Y\n' info: | tr -d '+')
xdotool mousemove --window "$desktop" $((left + 172)) $((top + 99)) click 1
sleep 0.3
shot running.png
convert running.png -trim +repage "$root/docs/windows-main-window-running.png"
xdotool key Escape
sleep 1
xdotool mousemove --window "$desktop" 0 0
sleep 0.5
shot cancelled.png
convert cancelled.png -trim +repage "$root/docs/windows-main-window-cancelled.png"
/usr/lib/wine/wineserver -k || true
/usr/lib/wine/wineserver -w || true

# 200 %, as Windows' display settings set it, with a long list made.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
{ yes $'[i]\tcrystal_type=d\r' || true; } | head -n 1234567 >many.txt
"$wine" explorer /desktop=Sorvale,720x640 "$exe" "Z:$work/many.txt" >/dev/null 2>&1 &
sleep 6
desktop="$(xdotool search --name 'Sorvale - Wine desktop' | head -n 1)"
shot main200.png
read -r left top < <(convert main200.png -trim -format '%X %Y\n' info: | tr -d '+')
# Make List, then About: the buttons' places at 200 %.
xdotool mousemove --window "$desktop" $((left + 344)) $((top + 200)) click 1
until [ -e "List of items D-Grade.txt" ]; do sleep 0.2; done
sleep 2
shot main200.png
convert main200.png -trim +repage "$root/docs/windows-main-window-200.png"
xdotool mousemove --window "$desktop" $((left + 344)) $((top + 262)) click 1
sleep 2
shot about200.png
convert about200.png -trim +repage "$root/docs/windows-about-window-200.png"
echo "Wrote docs/windows-main-window.png, docs/windows-about-window.png," \
    "docs/windows-main-window-minimum.png, docs/windows-main-window-twice.png," \
    "docs/windows-main-window-running.png, docs/windows-main-window-cancelled.png," \
    "docs/windows-main-window-200.png and docs/windows-about-window-200.png"
