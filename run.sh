#!/usr/bin/env bash
# Installs what is missing, builds the program it runs (and only that), and starts it.
#   ./run.sh            starts the desktop program (needs a display)
#   ./run.sh ARGS...    runs sorvale-cli ARGS... (in the current folder)
# Everything run.sh, apt and the build say goes to standard error: standard output carries
# only what the program writes, so that `./run.sh FILE -o - > list.txt` holds the list alone.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
bin="$root/build/release"

if [ $# -gt 0 ]; then
    case "$1" in
    -h | --help)
        cat <<'END'
run.sh installs the Debian packages a program needs (only those missing, with apt-get;
through sudo unless run as root), builds that program in build/release and runs it:
  ./run.sh            the desktop program, build/release/ui/qt/sorvale (needs a display)
  ./run.sh ARGS...    sorvale-cli ARGS..., build/release/cli/sorvale-cli, in this folder
What run.sh says goes to standard error; standard output is the program's own.

END
        ;;
    esac
    needs=cli
    target=sorvale-cli
    program="$bin/cli/sorvale-cli"
else
    # Said before anything is installed or built: without a display the desktop program
    # cannot start, while sorvale-cli needs none.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "run.sh: the desktop program needs a display (none is set); without one, run" \
            "sorvale-cli: ./run.sh ITEMDATA [-g GRADE] (./run.sh --help for more)" >&2
        exit 1
    fi
    needs=desktop
    target=sorvale
    program="$bin/ui/qt/sorvale"
fi

echo "Checking the packages $target needs ..." >&2
"$root/scripts/deps.sh" --for "$needs" >&2
"$root/scripts/build.sh" release --target "$target" >&2
exec "$program" "$@"
