#!/usr/bin/env bash
# Installs what is missing, builds the program it runs (and only that), and starts it.
#   ./run.sh            starts the desktop program (needs a display)
#   ./run.sh ARGS...    runs sorvale-cli ARGS... (in the current folder)
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
bin="$root/build/release"

if [ $# -gt 0 ]; then
    target=sorvale-cli
    program="$bin/cli/sorvale-cli"
else
    # Said before anything is installed or built: without a display the desktop program
    # cannot start (Qt would abort), while sorvale-cli needs none.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        echo "run.sh: the desktop program needs a display (none is set); without one, run" \
            "sorvale-cli: ./run.sh ITEMDATA [-g GRADE] (./run.sh --help for more)" >&2
        exit 1
    fi
    target=sorvale
    program="$bin/ui/qt/sorvale"
fi

echo "Checking the packages Sorvale needs ..."
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release --target "$target"
exec "$program" "$@"
