#!/usr/bin/env bash
# Makes the window icons from the vector art (needs rsvg-convert from librsvg2-bin). Small
# and 8-bit, so that setting the icon costs next to nothing at start-up. The results are
# kept in the repository, so a build does not need the tool.
set -euo pipefail
cd "$(dirname "$0")"
../../../scripts/deps.sh librsvg2-bin
for size in 32 64; do
    rsvg-convert -w "$size" -h "$size" ../../../packaging/org.example.Sorvale.svg -o "sorvale-$size.png"
done
