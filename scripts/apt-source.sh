# apt-source.sh: sourced by the scripts that fetch Debian packages of their
# own (scripts/fetch-imgui-source.sh, scripts/wine-stage.sh), so that no
# mirror is named in the repository: the archive is read from this machine's
# own apt configuration at run time.

# Prints "<uri>" or "<uri> <signed-by file>" of the first enabled "deb" entry
# for release <codename> with a main component: from the deb822 files first,
# then from a one-line sources.list. Prints nothing when there is none.
debian_main_source() {
    local codename=$1 found
    found=$(awk -v codename="$codename" '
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
            print uri[1] ((signed ~ /^\//) ? " " signed : "")
            exit
        }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    if [ -z "$found" ] && [ -f /etc/apt/sources.list ]; then
        found=$(awk -v codename="$codename" '
            $1 == "deb" {
                n = 2
                if ($2 ~ /^\[/) { while ($n !~ /\]$/) n++; n++ }
                for (i = n + 2; i <= NF; i++) if ($i == "main" && $(n + 1) == codename) { print $n; exit }
            }' /etc/apt/sources.list)
    fi
    echo "$found"
}


# fetch_debian_source <log tag> <package> <version> <suite> <target folder> [<file>...]
# Downloads the upstream tarball of source package <package>=<version> from
# the Debian suite <suite> of this machine's own archive (as above), with a
# private apt configuration under build/third_party/apt, checks it against the
# SHA-256 sum of the suite's signed source index, and unpacks it into <target
# folder>, replacing what was there: the whole tree, or only the named files
# (paths inside its top folder, each kept under its own name in <target
# folder>). Returns at once when the folder already holds that version
# (recorded in <target>/.package-version) and every named file.
fetch_debian_source() {
    local tag=$1 package=$2 version=$3 suite=$4 target=$5
    shift 5
    local keep=("$@")
    local stamp="$target/.package-version"
    if [ -d "$target" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
        local file complete=1
        for file in "${keep[@]}"; do
            [ -f "$target/$(basename "$file")" ] || complete=0
        done
        if [ "$complete" -eq 1 ]; then
            echo "$tag: $target holds $package $version"
            return 0
        fi
    fi

    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    if [ -z "$codename" ]; then
        echo "$tag: no release codename in /etc/os-release" >&2
        return 1
    fi
    # This machine's main archive, read as a deb-src line of the wanted suite.
    local uri signed
    read -r uri signed <<<"$(debian_main_source "$codename")" || true
    if [ -z "${uri:-}" ]; then
        echo "$tag: no apt source for $codename main found on this machine" >&2
        return 1
    fi

    local work=$PWD/build/third_party/apt
    rm -rf "$work"
    mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/sources.list.d" "$work/download"
    echo "deb-src ${signed:+[signed-by=$signed] }$uri $suite main" > "$work/sources.list"
    local apt_options=(
        -o "Dir::Etc::SourceList=$work/sources.list"
        -o "Dir::Etc::SourceParts=$work/sources.list.d"
        -o "Dir::State::Lists=$work/lists"
        -o "Dir::Cache=$work/cache"
    )
    if [ "$(id -u)" -eq 0 ]; then
        # The unprivileged download user cannot write into this folder.
        apt_options+=(-o "APT::Sandbox::User=root")
    fi

    echo "$tag: downloading $package $version ($suite)"
    if ! apt-get -q "${apt_options[@]}" update >/dev/null; then
        echo "$tag: apt could not read the $suite source index" >&2
        return 1
    fi
    # The upstream tarball is all that is used. Some archives serve it
    # without the package's .dsc, which makes apt-get source fail after
    # downloading it, so the tarball is taken on its own and checked against
    # the sum of the signed index.
    (cd "$work/download" && apt-get -q "${apt_options[@]}" source --download-only "$package=$version" \
        >/dev/null 2>"$work/source.log") || true
    local orig
    orig=$(ls "$work"/download/"${package}"_*.orig.tar.* 2>/dev/null | head -n 1)
    if [ -z "$orig" ]; then
        cat "$work/source.log" >&2
        echo "$tag: the download holds no source tarball of $package $version" >&2
        return 1
    fi
    local expected actual
    expected=$(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null |
        awk -v file="$(basename "$orig")" '
            /^Checksums-Sha256:/ { in_sums = 1; next }
            /^[^ ]/ { in_sums = 0 }
            in_sums && $3 == file { print $1; exit }')
    actual=$(sha256sum "$orig" | cut -d' ' -f1)
    if [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
        echo "$tag: $(basename "$orig") does not match the SHA-256 sum of the signed index" >&2
        rm -rf "$work"
        return 1
    fi

    local unpack=$target.unpack
    rm -rf "$unpack" "$target"
    mkdir -p "$unpack" "$(dirname "$target")"
    tar -xf "$orig" -C "$unpack"
    # The tarball holds one top folder.
    local top
    top=$(find "$unpack" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    if [ -z "$top" ]; then
        echo "$tag: the source tarball holds no folder" >&2
        rm -rf "$unpack" "$work"
        return 1
    fi
    if [ ${#keep[@]} -eq 0 ]; then
        mv "$top" "$target"
    else
        mkdir -p "$target"
        local file
        for file in "${keep[@]}"; do
            if [ ! -f "$top/$file" ]; then
                echo "$tag: the source tarball has no $file" >&2
                rm -rf "$unpack" "$target" "$work"
                return 1
            fi
            cp "$top/$file" "$target/"
        done
    fi
    rm -rf "$unpack" "$work"
    echo "$version" > "$stamp"
    echo "$tag: unpacked into $target"
}
