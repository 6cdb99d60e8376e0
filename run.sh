#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sorvale.
#   ./run.sh            starts the desktop program
#   ./run.sh ARGS...    runs sorvale-cli ARGS... (in the current folder)
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

echo "Checking the packages Sorvale needs ..."
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release

bin="$root/build/release"
if [ $# -gt 0 ]; then
    exec "$bin/cli/sorvale-cli" "$@"
fi
if [ -x "$bin/ui/qt/sorvale" ]; then
    exec "$bin/ui/qt/sorvale"
fi
echo "The desktop program is not built yet; here is sorvale-cli:"
exec "$bin/cli/sorvale-cli" --help
