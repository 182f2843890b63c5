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
