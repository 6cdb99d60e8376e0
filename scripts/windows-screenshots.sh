#!/usr/bin/env bash
# Takes the README's screenshots of the Windows desktop program: sorvale.exe under Wine, in
# a Wine virtual desktop on Xvfb (so Wine draws the window frames as Windows does), with
# Wine's MS Sans Serif and Tahoma in the prefix, as on Windows.
#   scripts/windows-screenshots.sh [SORVALE_EXE]   (default: the windows preset's build)
# Writes docs/windows-main-window.png and docs/windows-about-window.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" wine64 fonts-wine xvfb xauth xdotool imagemagick
exe="$(realpath "${1:-$root/build/windows/ui/win32/sorvale.exe}")"

if [ -z "${SORVALE_IN_XVFB:-}" ]; then
    export SORVALE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 640x480x24" "$0" "$exe"
fi

export WINEPREFIX="$(mktemp -d)/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
wine=/usr/lib/wine/wine64
trap '/usr/lib/wine/wineserver -k || true; rm -rf "$(dirname "$WINEPREFIX")"' EXIT
"$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
cp /usr/share/wine/fonts/{sserife.fon,tahoma.ttf,tahomabd.ttf,marlett.ttf} "$WINEPREFIX/drive_c/windows/Fonts/"

work="$(mktemp -d)"
cd "$work"
"$wine" explorer /desktop=Sorvale,320x300 "$exe" >/dev/null 2>&1 &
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
echo "Wrote docs/windows-main-window.png and docs/windows-about-window.png"
