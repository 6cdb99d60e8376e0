#!/usr/bin/env bash
# Makes the Windows program's .ico files from the vector art (needs rsvg-convert from
# librsvg2-bin and ImageMagick). The results are kept in the repository, so a build needs
# neither.
set -euo pipefail
cd "$(dirname "$0")"
../../../scripts/deps.sh librsvg2-bin imagemagick
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# ico NAME SVG SIZE...: one frame per size, each drawn at its size.
ico() {
    local name=$1 svg=$2 frames=()
    shift 2
    for size in "$@"; do
        rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
        frames+=("$work/$size.png")
    done
    convert "${frames[@]}" "$name"
}
ico sorvale.ico ../../../packaging/org.example.Sorvale.svg 16 20 24 32 40 48 64 256
ico close.ico close.svg 16 20 24 32 40 48
