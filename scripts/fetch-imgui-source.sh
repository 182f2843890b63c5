#!/usr/bin/env bash
# Fetches the Dear ImGui release that Debian 12's libimgui-dev is built from
# (source package imgui 1.86+ds-1) and unpacks it into build/third_party/imgui
# for the Windows cross build, which compiles it with the Win32 and Direct3D 12
# backends. apt runs with a private configuration under build/third_party/apt
# whose one deb-src line is derived at run time from this machine's own apt
# sources, so no mirror is named anywhere in the repository. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt-source.sh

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

# This release's main archive as a deb-src line, with its key file if any.
read -r uri signed <<<"$(debian_main_source "$codename")" || true
source_line=
if [ -n "${uri:-}" ]; then
    source_line="deb-src ${signed:+[signed-by=$signed] }$uri $codename main"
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
