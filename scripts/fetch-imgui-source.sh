#!/usr/bin/env bash
# Fetches the Dear ImGui release that Debian 12's libimgui-dev is built from
# (source package imgui 1.86+ds-1) and unpacks it into build/third_party/imgui
# for the Windows cross build, which compiles it with the Win32 and Direct3D 12
# backends. apt runs with a private configuration under build/third_party/apt
# whose one deb-src line is derived at run time from this machine's own apt
# sources, so no mirror is named anywhere in the repository. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

package_version=1.86+ds-1
target=build/third_party/imgui
stamp="$target/.package-version"
if [ -f "$target/imgui.cpp" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$package_version" ]; then
    echo "fetch-imgui-source: $target holds imgui $package_version"
    exit 0
fi

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$codename" ]; then
    echo "fetch-imgui-source: no release codename in /etc/os-release" >&2
    exit 1
fi

# The first enabled "deb" entry for this release's main component, as a
# deb-src line: from the deb822 files first, then from a one-line sources.list.
source_line=$(awk -v codename="$codename" '
    BEGIN { RS = ""; FS = "\n" }
    {
        types = uris = suites = components = signed = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
            line = $i
            if (line ~ /^[ \t]*#/) continue
            split(line, kv, ":")
            key = tolower(kv[1]); value = substr(line, length(kv[1]) + 2)
            gsub(/^[ \t]+|[ \t]+$/, "", value)
            if (key == "types") types = value
            else if (key == "uris") uris = value
            else if (key == "suites") suites = value
            else if (key == "components") components = value
            else if (key == "signed-by") signed = value
            else if (key == "enabled") enabled = tolower(value)
        }
        if (enabled == "no") next
        if ((" " types " ") !~ / deb /) next
        if ((" " suites " ") !~ (" " codename " ")) next
        if ((" " components " ") !~ / main /) next
        split(uris, uri, /[ \t]+/)
        options = (signed ~ /^\//) ? "[signed-by=" signed "] " : ""
        print "deb-src " options uri[1] " " codename " main"
        exit
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
if [ -z "$source_line" ] && [ -f /etc/apt/sources.list ]; then
    source_line=$(awk -v codename="$codename" '
        $1 == "deb" {
            uri = ""; suite = ""; main = 0; n = 2
            if ($2 ~ /^\[/) { while ($n !~ /\]$/) n++; n++ }
            uri = $n; suite = $(n + 1)
            for (i = n + 2; i <= NF; i++) if ($i == "main") main = 1
            if (suite == codename && main) { print "deb-src " uri " " codename " main"; exit }
        }' /etc/apt/sources.list)
fi
if [ -z "$source_line" ]; then
    echo "fetch-imgui-source: no apt source for $codename main found on this machine" >&2
    exit 1
fi

work=$PWD/build/third_party/apt
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/sources.list.d" "$work/download"
echo "$source_line" > "$work/sources.list"
apt_options=(
    -o "Dir::Etc::SourceList=$work/sources.list"
    -o "Dir::Etc::SourceParts=$work/sources.list.d"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache"
)
if [ "$(id -u)" -eq 0 ]; then
    # The unprivileged download user cannot write into this folder.
    apt_options+=(-o "APT::Sandbox::User=root")
fi

echo "fetch-imgui-source: downloading imgui $package_version"
apt-get -q "${apt_options[@]}" update >/dev/null
(cd "$work/download" && apt-get -q "${apt_options[@]}" source --download-only "imgui=$package_version" >/dev/null)

orig=$(ls "$work"/download/imgui_*.orig.tar.* 2>/dev/null | head -n 1)
if [ -z "$orig" ]; then
    echo "fetch-imgui-source: the download holds no source tarball" >&2
    exit 1
fi
unpack=$PWD/build/third_party/imgui.unpack
rm -rf "$unpack" "$target"
mkdir -p "$unpack"
tar -xf "$orig" -C "$unpack"
mv "$unpack"/imgui-* "$target"
rm -rf "$unpack" "$work"
echo "$package_version" > "$stamp"
echo "fetch-imgui-source: unpacked into $target"
