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
#      stays at the stop row, then Escape;
#   4. the IDE (in /stage/ide-program, with the stage's compiler library
#      beside it) on a scratch workspace: opens the example through its Open
#      dialog, switches modes with Alt+W/Q/E, opens the File menu, plays with
#      Alt+Space and stops with Alt+X, and closes through its title bar's
#      close button, checked by screenshots.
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

# --- 5. the IDE ---------------------------------------------------------------------------

# Pixels of $raw in the example's first scene's colours (Rings: blue at 0.6,
# green 0.3 of red; the vignette darkens only the edges of the preview); 0
# when its layout cannot be read.
rings_pixels() {
    read_layout || { echo 0; return; }
    perl -e '
        my ($file, $offset, $line, $width, $height) = @ARGV;
        open(my $in, "<:raw", $file) or die; local $/; my $data = <$in>;
        my $count = 0;
        for my $y (0 .. $height - 1) {
            my @row = unpack("C*", substr($data, $offset + $y * $line, $width * 4));
            for (my $i = 0; $i < @row; $i += 4) {
                my ($b, $g, $r) = @row[$i .. $i + 2];
                $count++ if $b >= 140 && $b <= 165 && $r >= 10 && $g <= 80 && abs(10 * $g - 3 * $r) <= 40;
            }
        }
        print $count;' "$raw" "$data_offset" "$bytes_per_line" "$screen_width" "$screen_height"
}

# Pixels that differ between two screenshots, optionally only within a
# rectangle.
differing_pixels() {  # <png> <png> [<width>x<height>+<x>+<y>]
    local crop=(${3:+-crop "$3" +repage})
    convert "$1" "${crop[@]}" /tmp/first.png && convert "$2" "${crop[@]}" /tmp/second.png &&
        { compare -metric AE /tmp/first.png /tmp/second.png null: 2>&1 || true; } | sed 's/[^0-9].*//'
}

# A left click held long enough for a slow frame to see it (as chord).
click_at() {  # <x> <y>
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.8
    xdotool mouseup 1
}

# A chord held long enough for a slow frame to see it: the interface reads
# the keys' state once a frame, and a press and release within one frame
# would go unseen.
chord() {  # <modifier> <key>
    xdotool keydown "$1" keydown "$2"
    sleep 0.8
    xdotool keyup "$2" keyup "$1"
}

ide_title="Moxelrig's Quorvalin - Shaders on the Beat"

# Visible top-level windows other than the IDE's own and its Open dialog:
# Wine shows a message box as a window of its own, named by its caption.
failure_boxes() {
    local id name
    for id in $(xdotool search --onlyvisible --name '.' 2> /dev/null); do
        name=$(xdotool getwindowname "$id" 2> /dev/null || true)
        case "$name" in
        "$ide_title"* | Open | "") ;;
        *) echo "$name" ;;
        esac
    done | sort -u
}

# Takes a screenshot as <name>.png in the IDE's artifacts.
take_shot() {  # <name>
    capture && convert "xwd:$raw" "$ide_shots/$1.png" 2> /dev/null ||
        failed "ide: screenshot $1 could not be taken"
}

# The same, then a failed check, and a failed return, when a message box is
# on screen.
ide_shot() {  # <name>
    take_shot "$1"
    local boxes
    boxes=$(failure_boxes)
    if [ -n "$boxes" ]; then
        failed "ide: a message box is on screen at $1: $(paste -sd ',' <<< "$boxes")"
        return 1
    fi
}

# Waits up to <seconds> for a visible window named <pattern> and prints its
# id. Otherwise prints why not and fails: "box: <names>" when a failure box
# showed first, "ended" when the IDE ended, "timeout".
wait_window() {  # <pattern> <seconds>
    local waited=0 id="" boxes
    while [ "$waited" -lt "$(($2 * 10))" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        if [ $((waited % 10)) -eq 0 ]; then
            boxes=$(failure_boxes)
            [ -z "$boxes" ] || { echo "box: $(paste -sd ',' <<< "$boxes")"; return 1; }
        fi
        kill -0 "$ide" 2> /dev/null || { echo ended; return 1; }
        sleep 0.1
        waited=$((waited + 1))
    done
    echo timeout
    return 1
}

# Fails the stage for a window that did not show: <what> and why.
missing_window() {  # <what> <wait_window's answer> <screenshot name>
    take_shot "$3"
    case "$2" in
    box:*) failed "ide: a message box showed instead of $1: ${2#box: } (see ide/$3.png)" ;;
    ended) failed "ide: the IDE ended before $1 showed (see ide/output.txt)" ;;
    *) failed "ide: $1 did not show in time (see ide/$3.png)" ;;
    esac
}

ide_shots=$artifacts/ide
mkdir -p "$ide_shots"
run_ide() {
    local program=/stage/ide/program workspace=/stage/ide/workspace
    rm -rf /stage/ide
    mkdir -p "$program" "$workspace/projects/pulse"
    cp -r /stage/ide-program/. "$program/"
    cp -r /stage/example/. "$workspace/projects/pulse/"
    local settings
    settings=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Quorvalin/ui_settings.json' 2> /dev/null |
        head -n 1)
    [ -z "$settings" ] || rm -f "$settings"

    echo "wine-stage: ide: QuorvalinIIDE.exe on a scratch workspace"
    (cd "$program" && QUORVALIN_WORKSPACE='Z:\stage\ide\workspace' VKD3D_CAPS_OVERRIDE=feature_level=12.0 \
        LP_NUM_THREADS=2 exec nice -n 19 wine /stage/bin/quorvalin_windows_launcher.exe QuorvalinIIDE.exe) \
        > "$ide_shots/output.txt" 2> "$ide_shots/stderr.txt" &
    ide=$!

    local answer
    if ! answer=$(wait_window "^$ide_title" 180); then
        missing_window "the IDE's window" "$answer" start
        return
    fi
    sleep 8
    ide_shot start || return
    local before
    before=$(rings_pixels)

    # The example through File > Open (Ctrl+O): Wine's own Open dialog,
    # answered with the project file's full path.
    xdotool mousemove "$centre_x" "$centre_y"
    chord ctrl o
    if ! answer=$(wait_window '^Open$' 30); then
        missing_window "the Open dialog after Ctrl+O" "$answer" open-dialog
        return
    fi
    xdotool windowfocus "$answer" 2> /dev/null || true
    sleep 1
    xdotool type --delay 30 'Z:\stage\ide\workspace\projects\pulse\project.json'
    xdotool key Return
    if ! answer=$(wait_window "^$ide_title - project\$" 60); then
        missing_window "the title naming the opened example" "$answer" opened
        return
    fi

    # The modes: Scene (Alt+W), Demo (Alt+Q), Post FX (Alt+E), back to Scene.
    local mode key
    for mode in scene:w demo:q postfx:e; do
        key=${mode#*:}
        mode=${mode%%:*}
        chord alt "$key"
        sleep 6
        ide_shot "mode-$mode" || return
        if [ "$mode" != postfx ]; then
            local shown
            shown=$(rings_pixels)
            echo "wine-stage: ide: $mode mode: $shown pixels of the first scene (before the project: $before)"
            [ "$shown" -ge 20000 ] && [ "$shown" -ge $((before * 10)) ] ||
                failed "ide: $mode mode shows no preview of the example's first scene ($shown pixels in its colours, $before before the project; see ide/mode-$mode.png)"
        fi
    done
    local differ
    for pair in scene:demo demo:postfx; do
        differ=$(differing_pixels "$ide_shots/mode-${pair%%:*}.png" "$ide_shots/mode-${pair#*:}.png")
        [ "${differ:-0}" -ge 1000 ] ||
            failed "ide: the ${pair%%:*} and ${pair#*:} modes look the same ($differ pixels differ)"
    done
    chord alt w
    sleep 4
    ide_shot mode-scene-again || return

    # The File menu, opened by a click on its name at the left end of the
    # menu bar; its items cover the panels below.
    click_at 28 35
    sleep 3
    ide_shot menu-file || return
    differ=$(differing_pixels "$ide_shots/mode-scene-again.png" "$ide_shots/menu-file.png" 200x200+10+60)
    [ "${differ:-0}" -ge 3000 ] ||
        failed "ide: a click on File opened no menu ($differ pixels changed below it; see ide/menu-file.png)"
    xdotool keydown Escape
    sleep 0.8
    xdotool keyup Escape
    sleep 2
    take_shot menu-closed
    differ=$(differing_pixels "$ide_shots/mode-scene-again.png" "$ide_shots/menu-closed.png" 200x200+10+60)
    [ "${differ:-0}" -lt 3000 ] || failed "ide: Escape did not close the File menu (see ide/menu-closed.png)"

    # A live preview: started with Alt+Space, the Scene mode's preview moves
    # on with the transport's time (two screenshots 2 s apart, compared
    # inside the Preview window's picture on this 1280x720 display); Alt+X
    # stops it.
    chord alt space
    sleep 3
    take_shot playing-1
    sleep 2
    ide_shot playing-2 || return
    differ=$(differing_pixels "$ide_shots/playing-1.png" "$ide_shots/playing-2.png" 230x120+1030+303)
    echo "wine-stage: ide: playing: $differ preview pixels changed in 2 s"
    [ "${differ:-0}" -ge 3000 ] ||
        failed "ide: the preview stood still while playing ($differ pixels changed; see ide/playing-*.png)"
    chord alt x
    sleep 2

    # The close button at the right end of the title bar.
    click_at "$((screen_width - 11))" 12
    ide_closed=1
    local waited=0
    while kill -0 "$ide" 2> /dev/null && [ "$waited" -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
}

ide=""
ide_closed=0
run_ide
if [ -n "$ide" ] && [ "$ide_closed" -eq 0 ]; then
    # A check failed on the way (and said so): end the IDE and what it shows.
    wineserver -k 2> /dev/null || true
    wait "$ide" 2> /dev/null || true
elif [ -n "$ide" ]; then
    if kill -0 "$ide" 2> /dev/null; then
        ide_shot still-running || true
        failed "ide: the IDE did not end within 60 s of its close button (see ide/still-running.png)"
        wineserver -k 2> /dev/null || true
    fi
    code=0
    wait "$ide" || code=$?
    [ "$code" -eq 0 ] || failed "ide: exit code $code"
    bad=$(cat "$ide_shots/output.txt" "$ide_shots/stderr.txt" | tr -d '\r' | grep -E '^E[0-9]+( |$)|failed \(0x' |
        head -n 5 || true)
    [ -z "$bad" ] || failed "ide: the IDE reports: $bad"
    settings=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Quorvalin/ui_settings.json' 2> /dev/null |
        head -n 1)
    if [ -z "$settings" ] || ! grep -q '"theme"' "$settings"; then
        failed "ide: no settings written (ui_settings.json under the Wine user's AppData\\Roaming\\Quorvalin)"
    else
        cp "$settings" "$ide_shots/"
    fi
    find "$WINEPREFIX/drive_c/users" -name quorvalin_log.txt -exec cp {} "$ide_shots/" \; 2> /dev/null || true
fi

if [ "$failures" -gt 0 ]; then
    echo "wine-stage: $failures check(s) failed" >&2
    exit 1
fi
echo "wine-stage: every check passed"
