#!/usr/bin/env bash
# Fetches Orbitron Medium, the IDE's interface and menu typeface, from the npm
# package @fontsource/orbitron (SIL Open Font License 1.1) and keeps it as a
# TrueType file, OrbitronMedium-Bz9B.ttf, with the package's LICENSE beside it
# in build/third_party/orbitron, from where both builds copy it beside the
# IDE (editor_assets/fonts). Nothing of it is committed.
#
# npm checks the tarball against the registry's integrity hash; the SHA-256
# below pins the tarball itself. The package ships the font as WOFF, which
# fontTools (Debian's python3-fonttools) unwraps into TrueType; the result
# must name itself Orbitron at weight 500. Safe to run again: returns at once
# when the folder already holds this version.
set -euo pipefail
cd "$(dirname "$0")/.."

package=@fontsource/orbitron
version=5.3.0
tarball_sha256=a9b5e98a3421cd897d7bc0c1d8683579d07191e03090913381daebbbe735f492
woff=package/files/orbitron-latin-500-normal.woff
font=OrbitronMedium-Bz9B.ttf
target=build/third_party/orbitron
stamp=$target/.package-version
python=/usr/bin/python3  # Debian's, which sees python3-fonttools

fail() {
    echo "fetch-orbitron-font: $*" >&2
    exit 1
}

if [ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && [ -f "$target/$font" ] && [ -f "$target/LICENSE" ]; then
    echo "fetch-orbitron-font: $target holds $package $version"
    exit 0
fi

command -v npm >/dev/null || fail "npm is not installed (scripts/install-deps.sh installs it)"
"$python" -c 'import fontTools' 2>/dev/null ||
    fail "fontTools is missing for $python (scripts/install-deps.sh installs python3-fonttools)"

work=$PWD/build/third_party/orbitron.work
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

echo "fetch-orbitron-font: downloading $package $version"
if ! (cd "$work" && npm pack "$package@$version" --silent --no-fund --no-audit --no-update-notifier) \
        > "$work/npm.log" 2>&1; then
    cat "$work/npm.log" >&2
    fail "npm could not fetch $package $version"
fi
archive=$work/fontsource-orbitron-$version.tgz
[ -f "$archive" ] || fail "npm left no $(basename "$archive")"
actual=$(sha256sum "$archive" | cut -d' ' -f1)
[ "$actual" = "$tarball_sha256" ] ||
    fail "$(basename "$archive") has SHA-256 $actual, not the pinned $tarball_sha256"

tar -xzf "$archive" -C "$work" "$woff" package/LICENSE ||
    fail "the package holds no $woff or LICENSE"
"$python" - "$work/$woff" "$work/$font" <<'EOF' || fail "the package's WOFF file could not be turned into TrueType"
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1], recalcTimestamp=False)  # the same bytes on every run
family = font["name"].getDebugName(1)
weight = font["OS/2"].usWeightClass
if family != "Orbitron Medium" or weight != 500:
    sys.exit(f"the WOFF file is {family!r} at weight {weight}, not Orbitron Medium at 500")
font.flavor = None  # plain TrueType, which Dear ImGui reads
font.save(sys.argv[2])
EOF
[ "$(head -c 4 "$work/$font" | od -An -tx1 | tr -d ' \n')" = "00010000" ] ||
    fail "$font is not a TrueType file"

rm -rf "$target"
mkdir -p "$target"
cp "$work/$font" "$target/"
cp "$work/package/LICENSE" "$target/LICENSE"
echo "$version" > "$stamp"
echo "fetch-orbitron-font: $font and its LICENSE in $target"
