#!/usr/bin/env bash
# Installs the Debian packages a build of Sorvale needs, if any is missing. Everything it
# says goes to standard error; apt's and dpkg's own output goes to a log, named on failure.
# Usage: scripts/deps.sh [--for SET] [extra-package...]
#        scripts/deps.sh --list SET      prints the packages of SET, one line, and exits
# An extra package named by a path (./build/release/sorvale_*.deb) is that file, installed
# whether or not a package of its name is.
# The sets:
#   cli      the compiler, CMake, Ninja and CLI11: enough for sorvale-cli
#   desktop  the same and Qt 6: the desktop program
#   package  the same and what making the Debian package needs (file, for CPack)
#   test     everything the tests and benchmarks use (the default)
#   windows  the same and the Windows build: mingw-w64, Wine and its fonts, GoogleTest's
#            sources, NSIS for the installer, python3-pefile to read the programs' resources,
#            osslsigncode and openssl to sign them (and to test signing)
set -euo pipefail

what=test
list=false
case "${1:-}" in
--for | --list)
    [ "$1" = --list ] && list=true
    what="${2:-}"
    shift 2 || shift $#
    ;;
esac

# dpkg-dev gives the optimized builds the distribution's hardening flags (dpkg-buildflags);
# gettext makes the catalogues of the programs' texts (po/).
cli=(cmake ninja-build g++ libcli11-dev dpkg-dev gettext)
# Qt's CMake files look for OpenGL's headers; Qt's own texts in the user's language come
# from qt6-translations-l10n.
desktop=("${cli[@]}" pkg-config qt6-base-dev libgl-dev qt6-translations-l10n)
# CPack finds the programs among the package's files with file, to work out what they need.
package=("${desktop[@]}" file)
# The installed tree and the Debian package are checked with these; the windows also under
# Xvfb, as X11 and a screen reader's session see them, and Orca on what they say.
# locales: the tests make the locales they run the programs in (localedef).
test=("${package[@]}" locales libgtest-dev libbenchmark-dev desktop-file-utils appstream man-db
    xvfb xauth x11-utils xdotool dbus-daemon at-spi2-core libglib2.0-bin orca)
windows=("${test[@]}" g++-mingw-w64-x86-64 wine64 fonts-wine googletest nsis python3-pefile
    osslsigncode openssl)
case "$what" in
cli) packages=("${cli[@]}") ;;
desktop) packages=("${desktop[@]}") ;;
package) packages=("${package[@]}") ;;
test) packages=("${test[@]}") ;;
windows) packages=("${windows[@]}") ;;
*)
    echo "Usage: scripts/deps.sh [--for cli|desktop|package|test|windows] [extra-package...]" >&2
    exit 2
    ;;
esac
packages+=("$@")
if $list; then
    echo "${packages[*]}"
    exit 0
fi
exec 1>&2

missing=()
for p in "${packages[@]}"; do
    if [[ $p == */* ]] ||
        ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" | fold -s -w 80
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
log="$(mktemp "${TMPDIR:-/tmp}/sorvale-deps.XXXXXX.log")"
export DEBIAN_FRONTEND=noninteractive
if ! { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends \
    -o Dpkg::Use-Pty=0 "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 20 "$log"
    echo "Installing failed; apt's and dpkg's whole output is in $log"
    exit 1
fi
rm -f "$log"
