#!/usr/bin/env bash
# Builds every download twice and compares them byte for byte: two clones of the last
# commit, in two folders of different names, built one after the other (minutes apart)
# with the presets the README gives. Prints the SHA-256 sum of each download and of the
# programs in it, once per build, and exits 1 if any differ.
#   scripts/reproducible.sh [FOLDER]
# FOLDER (default: a new one under ${TMPDIR:-/tmp}) holds the clones; it is removed when
# both builds agree, kept when they do not. Only the programs are built (no tests, no
# benchmarks): the tests change nothing in them. SOURCE_DATE_EPOCH, when set, is used by
# both builds; otherwise each takes the time of the commit, as any build does.
# CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default 2).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$root" rev-parse HEAD)"
work="${1:-$(mktemp -d "${TMPDIR:-/tmp}/sorvale-reproducible.XXXXXX")}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}"

say() { echo "reproducible.sh: $*" >&2; }

# The Debian package needs Qt, dpkg-shlibdeps and file; the Windows ones mingw-w64 and NSIS.
"$root/scripts/deps.sh" --for desktop file g++-mingw-w64-x86-64 nsis

# build FOLDER: clones the commit into FOLDER, builds the downloads there and writes the
# sums of them and of the programs in them to FOLDER.sums, with names relative to FOLDER.
build() {
    local dir="$1" log="$1.log"
    say "$(date -u +%H:%M:%S) building $commit in $dir (log: $log)"
    git clone --quiet --no-checkout "$root" "$dir"
    git -C "$dir" checkout --quiet --detach "$commit"
    (
        cd "$dir"
        for preset in release windows; do
            cmake --preset "$preset" -DBUILD_TESTING=OFF -DSORVALE_BUILD_BENCH=OFF
            cmake --build --preset "$preset"
        done
        (cd build/release && cpack -G DEB)
        (cd build/windows && cpack -G "ZIP;NSIS")
        mkdir -p unpacked/deb unpacked/zip
        dpkg-deb -x build/release/sorvale_*.deb unpacked/deb
        zip="$(echo "$PWD"/build/windows/sorvale-*-win64.zip)"
        (cd unpacked/zip && cmake -E tar xf "$zip")
    ) >"$log" 2>&1 || {
        tail -n 30 "$log" >&2
        say "the build in $dir failed; its output is in $log"
        exit 1
    }
    (
        cd "$dir"
        sha256sum build/release/sorvale_*.deb build/windows/sorvale-*-win64.zip \
            build/windows/sorvale-*-win64.exe unpacked/deb/usr/bin/* unpacked/zip/*.exe
    ) >"$dir.sums"
}

start=$(date +%s)
build "$work/first"
build "$work/second-clone"
say "both builds took $(($(date +%s) - start)) s"

echo "SHA-256 of the downloads of $commit, built twice:"
cat "$work/first.sums"
if ! diff -u "$work/first.sums" "$work/second-clone.sums" >&2; then
    say "the two builds differ (above); both are kept in $work"
    exit 1
fi
echo "Both builds are the same, byte for byte."
rm -rf "$work"
