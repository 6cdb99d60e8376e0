#!/usr/bin/env bash
# Makes the desktop's icon sizes from the vector art (needs rsvg-convert from
# librsvg2-bin). The results are kept in the repository, so a build does not need the tool.
set -euo pipefail
cd "$(dirname "$0")"
../../scripts/deps.sh librsvg2-bin
for size in 16 22 24 32 48 64 128; do
    rsvg-convert -w "$size" -h "$size" ../org.example.Sorvale.svg -o "${size}x${size}.png"
done
