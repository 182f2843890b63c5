#!/usr/bin/env bash
# The part of scripts/wine-stage.sh that runs inside the Debian 13 root (as
# /stage/run.sh, with the Windows programs in /stage/bin, the example project
# in /stage/example and the LZNT1 reference vector in /stage/lznt1):
#   1. the Windows platform check;
#   2. the example's blobs, compiled by its shader tool in DXBC mode, each
#      beginning with "DXBC";
#   3. the player on the example beside it, then on the example packed onto
#      its executable: full screen in Xvfb, Direct3D 12 at a forced feature
#      level 12.0, a virtual frame clock, screenshots until the picture
#      stays at the stop row, then Escape.
# Every failed check prints a "wine-stage: FAILED:" line; the script exits
# with 1 when there was one. Screenshots and logs go to /stage/artifacts.
set -euo pipefail

export WINEPREFIX=/stage/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR=/stage/xdg
artifacts=/stage/artifacts
# 250 frames a second of demo time: every one-beat row of the example spans
# dozens of frames, and a stall of the software driver delays the picture
# without skipping a row.
frame_step=0.004
failures=0

failed() {
    echo "wine-stage: FAILED: $*" >&2
    failures=$((failures + 1))
}

xvfb=""
stop_all() {
    wineserver -k 2>/dev/null || true
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
}
trap stop_all EXIT

mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$artifacts"

# --- the X display and the Wine prefix ------------------------------------------------

# Xvfb picks a free display number itself: its abstract socket is shared
# with every other X server on this machine, chroot or not.
Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp > "$artifacts/xvfb.display" 2> "$artifacts/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do
    if [ -s "$artifacts/xvfb.display" ]; then
        DISPLAY=:$(head -n 1 "$artifacts/xvfb.display")
        export DISPLAY
        xdotool getdisplaygeometry > /dev/null 2>&1 && break
    fi
    sleep 0.1
done
read -r screen_width screen_height < <(xdotool getdisplaygeometry) ||
    { failed "the virtual X display did not start (log: xvfb.log)"; exit 1; }
centre_x=$((screen_width / 2))
centre_y=$((screen_height / 2))

echo "wine-stage: $(wine --version), preparing the Wine prefix"
timeout 300 wineboot -i > "$artifacts/wineboot.log" 2>&1 ||
    { failed "wineboot could not prepare the Wine prefix (log: wineboot.log)"; exit 1; }

# --- 1. the platform layer's Windows services ------------------------------------------

echo "wine-stage: the Windows platform check"
status=0
(cd /stage/bin && timeout 120 wine quorvalin_windows_platform_check.exe 'Z:\stage\lznt1') \
    > "$artifacts/platform-check.txt" 2>&1 || status=$?
sed 's/\r$//; s/^/  /' "$artifacts/platform-check.txt"
[ "$status" -eq 0 ] || failed "the Windows platform check ended with exit code $status"

# --- 2. the example's DXBC blobs ---------------------------------------------------------

files=/stage/files
rm -rf "$files"
mkdir -p "$files"
cp -r /stage/example/. "$files/"
cp /stage/bin/QuorvalinPlayer.exe "$files/"
echo "wine-stage: compiling the example's blobs with D3DCompile (shader model 5.0)"
status=0
(cd /stage/bin && timeout 300 wine quorvalin_example_shaders.exe --dxbc 'Z:\stage\files\project.json' \
    'Z:\stage\files') > "$artifacts/blobs.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { sed 's/^/  /' "$artifacts/blobs.txt"; failed "the shader tool ended with exit code $status"; }

blobs=(assets/shaders/vertex.cso)
while IFS= read -r blob; do
    blobs+=("$blob")
done < <(grep -o '"precompiled": *"[^"]*"' "$files/project.json" | sed 's/.*"\([^"]*\)"$/\1/')
for transition in "$files"/assets/shaders/transition_*.cso; do
    if [ -f "$transition" ]; then
        blobs+=("${transition#"$files/"}")
    fi
done
if grep -q '"transStem": *"[^"]' "$files/project.json" && [ "${blobs[-1]}" = "${blobs[-1]#*/transition_}" ]; then
    failed "the track uses a transition, but no transition blob was written"
fi
for blob in "${blobs[@]}"; do
    if [ ! -f "$files/$blob" ]; then
        failed "blob $blob is missing"
    elif [ "$(head -c 4 "$files/$blob")" != "DXBC" ]; then
        failed "blob $blob does not begin with \"DXBC\""
    fi
done
echo "wine-stage: ${#blobs[@]} blobs checked"

# --- 3. the player --------------------------------------------------------------------------

# The scene a screenshot's centre shows, by colour signature (from the
# example's HLSL; the vignette leaves the centre alone): Rings keeps blue at
# 0.6, Flash has red twice green and green equal to blue (uv 0.5, 0.5), Bars
# keeps blue at 0.2 with red at least 0.15.
classify() {  # <r> <g> <b>
    awk -v r="$1" -v g="$2" -v b="$3" 'BEGIN {
        d = r - 2 * g
        if (r + g + b <= 6) print "black"
        else if (b >= 145 && b <= 161 && g <= 90) print "Rings"
        else if (r >= 40 && (g - b) * (g - b) <= 16 && d >= -8 && d <= 8) print "Flash"
        else if (b >= 44 && b <= 58 && r >= 30) print "Bars"
        else print "other"
    }'
}

# Screenshots are taken raw (xwd) and read at a few points; only the ones
# where the scene changes, and the last, are kept as PNG files.
raw=/tmp/screen.xwd
capture() {
    xwd -root -silent -out "$raw" 2> /dev/null
}

# The offset of the pixel data and the bytes per row of $raw, from its
# big-endian header; fails unless the pixels are 32-bit, least significant
# byte first (blue, green, red, unused).
read_layout() {
    local -a header
    read -r -a header < <(od -An -v -tu4 --endian=big -N 100 "$raw" | tr -s ' \n' ' ')
    [ "${#header[@]}" -eq 25 ] && [ "${header[7]}" -eq 0 ] && [ "${header[11]}" -eq 32 ] || return 1
    data_offset=$(( header[0] + header[19] * 12 ))
    bytes_per_line=${header[12]}
}

pixel() {  # <x> <y>: "r g b" of $raw
    local -a bgr
    read -r -a bgr < <(od -An -tu1 -j $(( data_offset + $2 * bytes_per_line + $1 * 4 )) -N 3 "$raw")
    echo "${bgr[2]} ${bgr[1]} ${bgr[0]}"
}

# Points below the overlay bar; the first is the centre.
sample_points=("$centre_x $centre_y" "$((screen_width / 4)) $((screen_height * 3 / 4))"
               "$((screen_width * 3 / 4)) $((screen_height * 3 / 4))" "$((screen_width / 8)) $((screen_height / 2))")

nanoseconds() {
    date +%s%N
}

# Plays <folder>/<executable> and checks the run; screenshots and logs go to
# $artifacts/<label>.
play() {
    local label=$1 folder=$2 executable=$3
    local shots=$artifacts/$label
    mkdir -p "$shots"
    rm -f "$folder/runtime_error.log"
    echo "wine-stage: $label: $executable --no-loop, full screen"
    # The launcher reports the program's exit code as Windows records it
    # and passes on its output (standard output and error in one stream).
    # The player runs at the lowest priority, with Mesa's software rasteriser
    # on two threads, so that the screenshots keep pace with its frames on a
    # busy machine; the virtual clock keeps the picture the same at any speed.
    (cd "$folder" && VKD3D_CAPS_OVERRIDE=feature_level=12.0 QUORVALIN_FRAME_STEP=$frame_step LP_NUM_THREADS=2 \
        exec nice -n 19 wine /stage/bin/quorvalin_windows_launcher.exe "$executable" --no-loop) > "$shots/output.txt" \
        2> "$shots/stderr.txt" &
    local player=$!

    # Screenshots until the picture has stayed the same for 4 s after the
    # last scene before the stop was seen (the stop row holds the picture),
    # or for 60 s at any point (a stuck player), or until the player ends,
    # or 5 minutes.
    local n=0 previous="" same_since=0 flash_seen=0 ended=0 timed_out=0 stalled=0 last_scene="" layout=0
    local title_seen=0
    local limit=$(( $(nanoseconds) + 300000000000 ))
    : > "$shots/shots.txt"
    while :; do
        local name title="" colour="0 0 0" samples="" scene=black
        name=$(printf 'shot-%03d' "$n")
        if capture && { [ "$layout" -eq 1 ] || { read_layout && layout=1; }; }; then
            local point
            for point in "${sample_points[@]}"; do
                # shellcheck disable=SC2086
                samples="$samples $(pixel $point)"
            done
            # shellcheck disable=SC2086
            colour=$(pixel ${sample_points[0]})
            # shellcheck disable=SC2086
            scene=$(classify $colour)
        fi
        if [ "$title_seen" -eq 0 ]; then
            title=$(xdotool search --name 'FPS: ' getwindowname 2> /dev/null | head -n 1 || true)
            local fps
            fps=$(sed -n 's/.*FPS: \([0-9][0-9.]*\).*/\1/p' <<< "$title")
            if [ -n "$fps" ] && awk -v fps="$fps" 'BEGIN { exit !(fps > 0) }'; then
                title_seen=1
            fi
        fi
        echo "$name $scene ($colour) $title" >> "$shots/shots.txt"
        if [ "$scene" != "$last_scene" ] && [ -f "$raw" ]; then
            convert "xwd:$raw" "$shots/$name.png" 2> /dev/null || true
        fi
        last_scene=$scene
        [ "$scene" = "Flash" ] && flash_seen=1
        local now
        now=$(nanoseconds)
        if [ -n "$samples" ] && [ "$samples" = "$previous" ]; then
            if [ "$flash_seen" -eq 1 ] && [ $((now - same_since)) -ge 4000000000 ]; then
                break
            fi
            if [ $((now - same_since)) -ge 60000000000 ]; then
                stalled=1
                break
            fi
        else
            same_since=$now
        fi
        previous=$samples
        if ! kill -0 "$player" 2> /dev/null; then
            ended=1
            break
        fi
        if [ "$now" -ge "$limit" ]; then
            timed_out=1
            break
        fi
        n=$((n + 1))
    done
    # The held final picture.
    [ -f "$raw" ] && convert "xwd:$raw" "$shots/final.png" 2> /dev/null || true
    [ "$layout" -eq 1 ] || failed "$label: the screenshots could not be read (xwd layout)"

    xdotool key Escape 2> /dev/null || true
    local waited=0
    while kill -0 "$player" 2> /dev/null && [ "$waited" -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    local code=0
    if kill -0 "$player" 2> /dev/null; then
        failed "$label: the player did not end within 60 s after Escape"
        wineserver -k 2> /dev/null || true
    fi
    wait "$player" || code=$?

    [ "$ended" -eq 0 ] || failed "$label: the player ended before Escape (exit code $code)"
    [ "$timed_out" -eq 0 ] || failed "$label: the picture never stayed at the stop row within 5 minutes"
    [ "$stalled" -eq 0 ] || failed "$label: the picture stood still for 60 s before the track's last scenes showed"
    [ "$code" -eq 0 ] || failed "$label: exit code $code"
    if [ -f "$folder/runtime_error.log" ]; then
        cp "$folder/runtime_error.log" "$shots/"
        failed "$label: the player wrote runtime_error.log: $(head -n 3 "$folder/runtime_error.log" | tr -d '\r')"
    fi
    local bad
    bad=$(cat "$shots/output.txt" "$shots/stderr.txt" | tr -d '\r' | grep -E '^E[0-9]+( |$)|failed \(0x' |
        head -n 5 || true)
    [ -z "$bad" ] || failed "$label: the player reports: $bad"
    [ "$title_seen" -eq 1 ] || failed "$label: the window title never showed frames per second above 0"

    # Each scene on screen, in the track's order: Rings, Bars, Flash, Rings;
    # the held final picture is the last row's scene.
    local order
    order=$(awk '$2 != "black" && $2 != "other" && $2 != last { printf "%s%s", (n++ ? " " : ""), $2; last = $2 }' \
        "$shots/shots.txt")
    echo "wine-stage: $label: $((n + 1)) screenshots, scenes in order: ${order:-none}"
    local scene
    for scene in Rings Bars Flash; do
        grep -q " $scene (" "$shots/shots.txt" ||
            failed "$label: no screenshot shows scene $scene (by its colour at the centre; see $label/shots.txt)"
    done
    [[ " $order " =~ \ Rings\ (.*\ )?Bars\ (.*\ )?Flash\ (.*\ )?Rings\  ]] ||
        failed "$label: the scenes did not appear in the track's order Rings, Bars, Flash, Rings (saw: ${order:-none})"
    local final
    final=$(tail -n 1 "$shots/shots.txt" | awk '{ print $2 }')
    [ "$final" = "Rings" ] || failed "$label: the final picture at the stop row is $final, not Rings"
}

play player "$files" QuorvalinPlayer.exe

# --- 4. the same, packed onto the executable -------------------------------------------------

packed=/stage/packed
rm -rf "$packed"
mkdir -p "$packed"
status=0
(cd /stage/bin && timeout 120 wine quorvalin_pack_example.exe 'Z:\stage\files\QuorvalinPlayer.exe' \
    'Z:\stage\files\project.json' 'Z:\stage\packed\Pulse.exe') > "$artifacts/pack.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ] || [ ! -f "$packed/Pulse.exe" ]; then
    sed 's/^/  /' "$artifacts/pack.txt"
    failed "packing the example onto the player ended with exit code $status"
else
    play packed "$packed" Pulse.exe
    grep -q "Packed build detected" "$artifacts/packed/output.txt" ||
        failed "packed: the player did not load the project from its executable"
fi

if [ "$failures" -gt 0 ]; then
    echo "wine-stage: $failures check(s) failed" >&2
    exit 1
fi
echo "wine-stage: every check passed"
