#!/usr/bin/env bash
# Installs what is missing, builds, and starts Sorvale.
#   ./run.sh            starts the desktop program
#   ./run.sh ARGS...    runs sorvale-cli ARGS... (in the current folder)
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

"$root/scripts/deps.sh"
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)

bin="$root/build/release"
if [ $# -gt 0 ]; then
    exec "$bin/cli/sorvale-cli" "$@"
fi
if [ -x "$bin/ui/qt/sorvale" ]; then
    exec "$bin/ui/qt/sorvale"
fi
echo "The desktop program is not built yet; here is sorvale-cli:"
exec "$bin/cli/sorvale-cli" --help
