# shellcheck shell=bash
# The player's checks, sourced by /stage/run.sh inside the root: one run of
# a player (the full player, packed, the micro player, the screen saver or an
# exported package) full screen on the example, watched by screenshots until
# the picture holds at the stop row, then ended by a key, with what it played
# recorded (sound.sh); one run of the player at the real clock, whose music
# must keep the demo's time; and the screen saver's /c and /p switches.

# 250 frames a second of demo time: every one-beat row of the example spans
# dozens of frames, and a stall of the software driver delays the picture
# without skipping a row.
frame_step=0.004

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

# How many frames the picture must stay the same, after the last scene
# before the stop has shown, to count as held at the stop row: a quarter
# beat of demo time, while every scene before the stop moves each frame.
held_frames=60

# Plays <folder>/<executable> with <arguments> and checks the run;
# screenshots and logs go to $artifacts/<label>. Settings: play_end_key (the
# key that ends it), play_title (1: the window title must show frames per
# second above 0), play_packed (1: the player must say it found its pack).
play_end_key=Escape
play_title=1
play_packed=0
play() {  # <label> <folder> <executable> [<argument>...]
    local label=$1 folder=$2 executable=$3
    shift 3
    local shots=$artifacts/$label
    mkdir -p "$shots"
    rm -f "$folder/runtime_error.log"
    say "$label: $executable $*, full screen"
    start_recording "$label"
    # The launcher reports the program's exit code as Windows records it
    # and passes on its output (standard output and error in one stream);
    # Wine's trace of its frames goes to standard error. The player runs at
    # the lowest priority, with Mesa's software rasteriser on two threads,
    # so that the screenshots keep pace with its frames on a busy machine;
    # the virtual clock keeps the picture the same at any speed.
    (cd "$folder" && WINEDEBUG=$frame_trace VKD3D_CAPS_OVERRIDE=feature_level=12.0 QUORVALIN_FRAME_STEP=$frame_step \
        LP_NUM_THREADS=2 exec nice -n 19 wine /stage/bin/quorvalin_windows_launcher.exe "$executable" "$@") \
        > "$shots/output.txt" 2> "$shots/stderr.txt" &
    local player=$!
    frame_log=$shots/stderr.txt
    watched_pid=$player

    # Screenshots until the picture has stayed the same for $held_frames
    # frames after the last scene before the stop was seen, or until no
    # frame was drawn for 60 s, the player ends, or 6 minutes.
    local n=0 previous="" same_since=0 flash_seen=0 ended=0 timed_out=0 stalled=0 last_scene="" title_seen=0
    local started drawn last_drawn=-1 last_draw_time
    started=$(milliseconds)
    last_draw_time=$started
    : > "$shots/shots.txt"
    while :; do
        local name title="" colour="0 0 0" samples="" scene=black now
        name=$(printf 'shot-%03d' "$n")
        drawn=$(frames)
        if capture && samples=$(pixels_at "${sample_points[@]}" | paste -sd ' ') &&
            [ "$(wc -w <<< "$samples")" -eq $((3 * ${#sample_points[@]})) ]; then
            colour=$(cut -d ' ' -f 1-3 <<< "$samples")
            # shellcheck disable=SC2086
            scene=$(classify $colour)
        else
            samples=""
        fi
        if [ "$play_title" -eq 1 ] && [ "$title_seen" -eq 0 ]; then
            title=$(xdotool search --name 'FPS: ' getwindowname 2> /dev/null | head -n 1 || true)
            local fps
            fps=$(sed -n 's/.*FPS: \([0-9][0-9.]*\).*/\1/p' <<< "$title")
            if [ -n "$fps" ] && awk -v fps="$fps" 'BEGIN { exit !(fps > 0) }'; then
                title_seen=1
            fi
        fi
        echo "$name frame $drawn $scene ($colour) $title" >> "$shots/shots.txt"
        if [ "$scene" != "$last_scene" ] && [ -n "$samples" ]; then
            save_png "$shots/$name.png" || true
        fi
        last_scene=$scene
        [ "$scene" = "Flash" ] && flash_seen=1
        now=$(milliseconds)
        if [ "$drawn" -ne "$last_drawn" ]; then
            last_drawn=$drawn
            last_draw_time=$now
        fi
        if [ -n "$samples" ] && [ "$samples" = "$previous" ]; then
            if [ "$flash_seen" -eq 1 ] && [ $((drawn - same_since)) -ge "$held_frames" ]; then
                break
            fi
        else
            same_since=$drawn
        fi
        previous=$samples
        if [ $((now - last_draw_time)) -ge 60000 ]; then
            stalled=1
            break
        fi
        if ! kill -0 "$player" 2> /dev/null; then
            ended=1
            break
        fi
        if [ $((now - started)) -ge 360000 ]; then
            timed_out=1
            break
        fi
        n=$((n + 1))
    done
    say "  $label: $((n + 1)) screenshots in $(seconds_text $(( $(milliseconds) - started ))) s, $drawn frames"
    # The held final picture.
    save_png "$shots/final.png" || true

    # The music plays at the audio device's own pace while the demo runs on
    # the virtual clock (it is over long before the stop row, which would
    # end it otherwise): the clip sounds, and nothing from the end key on,
    # while the player ends and after it ended.
    local code=0 stopped
    stopped=$(recorded_for)
    if [ "$ended" -eq 0 ]; then
        end_player "$label" "$player" "$play_end_key"
    fi
    wait "$player" || code=$?
    frame_log=/dev/null
    watched_pid=""
    record_tail "$(recorded_for)" 600
    check_recording "$label" "$label" 0 $((stopped + 300))

    [ "$ended" -eq 0 ] || failed "$label: the player ended before $play_end_key (exit code $code)"
    [ "$timed_out" -eq 0 ] || failed "$label: the picture never held at the stop row within 6 minutes"
    [ "$stalled" -eq 0 ] || failed "$label: the player drew no frame for 60 s"
    [ "$code" -eq 0 ] || failed "$label: exit code $code"
    if [ -f "$folder/runtime_error.log" ]; then
        cp "$folder/runtime_error.log" "$shots/"
        failed "$label: the player wrote runtime_error.log: $(head -n 3 "$folder/runtime_error.log" | tr -d '\r')"
    fi
    local bad
    bad=$(cat "$shots/output.txt" "$shots/stderr.txt" | tr -d '\r' | grep -E '^E[0-9]+( |$)|failed \(0x' |
        head -n 5 || true)
    [ -z "$bad" ] || failed "$label: the player reports: $bad"
    if [ "$play_title" -eq 1 ] && [ "$title_seen" -eq 0 ]; then
        failed "$label: the window title never showed frames per second above 0"
    fi
    if [ "$play_packed" -eq 1 ] && ! grep -q "Packed build detected" "$shots/output.txt"; then
        failed "$label: the player did not load the project from its executable"
    fi

    # Each scene on screen, in the track's order: Rings, Bars, Flash, Rings;
    # the held final picture is the last row's scene.
    local order
    order=$(awk '$4 != "black" && $4 != "other" && $4 != last { printf "%s%s", (n++ ? " " : ""), $4; last = $4 }' \
        "$shots/shots.txt")
    say "  $label: scenes in order: ${order:-none}"
    local scene
    for scene in Rings Bars Flash; do
        grep -q " $scene (" "$shots/shots.txt" ||
            failed "$label: no screenshot shows scene $scene (by its colour at the centre; see $label/shots.txt)"
    done
    [[ " $order " =~ \ Rings\ (.*\ )?Bars\ (.*\ )?Flash\ (.*\ )?Rings\  ]] ||
        failed "$label: the scenes did not appear in the track's order Rings, Bars, Flash, Rings (saw: ${order:-none})"
    local final
    final=$(tail -n 1 "$shots/shots.txt" | awk '{ print $4 }')
    [ "$final" = "Rings" ] || failed "$label: the final picture at the stop row is $final, not Rings"
}

# The player at the real clock with --no-loop, on a copy of the example in
# <folder> whose rows all show the first scene, without transitions, and
# whose clip is four times as long (30 s, the same beats on): <long clip>
# when given (the click track so encoded), else the WAV clip repeated. The software
# renderer takes seconds over a pipeline's first draw, and the demo's clock
# and the music run on through such a frame (the music with hiccups); with
# one pipeline that draw falls in the frame that ends loading, before the
# clock starts. The music starts on beat 0 and the stop row ends it while
# the clip still plays, however late a long frame made the stop. There the
# player says where the music was and the demo's time: they must agree
# within 0.15 s of the music's start. The recording holds the clip's beats
# 234 ms apart up to the stop and silence from then on, while the player
# still runs.
play_in_time() {  # <folder> <executable> [<long clip>]
    local label=in-time folder=$1 executable=$2 long=${3:-}
    local shots=$artifacts/$label
    mkdir -p "$shots"
    local clip lengthened
    clip=$folder/$(jq -r '.audio[0].path' "$folder/project.json")
    if [ -n "$long" ]; then
        use_clip "$folder" "$long" && lengthened=1 || lengthened=0
    else
        perl /stage/lib/repeat-wav.pl "$clip" 4 > "$clip.long" && mv "$clip.long" "$clip" && lengthened=1 || lengthened=0
    fi
    if [ "$lengthened" -eq 0 ] ||
        ! jq '.track.rows |= map(.transStem = "" | if .scene >= 0 then .scene = 0 else . end)' \
            "$folder/project.json" > "$folder/project.json.one" ||
        ! mv "$folder/project.json.one" "$folder/project.json"; then
        failed "$label: the example's copy could not be made (one scene, its clip longer)"
        return 0
    fi
    say "$label: $executable --no-loop, full screen, at the real clock, one scene, the clip four times as long ($(jq -r '.audio[0].path' "$folder/project.json"))"
    start_recording "$label"
    (cd "$folder" && WINEDEBUG=$frame_trace VKD3D_CAPS_OVERRIDE=feature_level=12.0 LP_NUM_THREADS=2 \
        exec wine /stage/bin/quorvalin_windows_launcher.exe "$executable" --no-loop) \
        > "$shots/output.txt" 2> "$shots/stderr.txt" &
    local player=$! started stopped="" code=0 music_started=""
    frame_log=$shots/stderr.txt
    watched_pid=$player
    started=$(milliseconds)
    while kill -0 "$player" 2> /dev/null && [ $(( $(milliseconds) - started )) -lt 120000 ]; do
        [ -n "$music_started" ] || ! grep -q '^Music: clip' "$shots/output.txt" || music_started=$(recorded_for)
        if grep -q '^Music: stopped' "$shots/output.txt"; then
            stopped=$(recorded_for)
            break
        fi
        sleep 0.1
    done
    if [ -z "$stopped" ]; then
        failed "$label: the player never said that its music stopped (output: $label/output.txt)"
        stopped=$(recorded_for)
    else
        say "  $label: the music's start $(seconds_text "${music_started:-0}") s and the stop $(seconds_text "$stopped") s into the recording"
    fi
    # The player goes on drawing the stopped demo: a second of it.
    while kill -0 "$player" 2> /dev/null && [ "$(recorded_for)" -lt $((stopped + 1000)) ] && recording; do
        sleep 0.1
    done
    end_player "$label" "$player" Escape
    wait "$player" || code=$?
    frame_log=/dev/null
    watched_pid=""
    record_tail "$(recorded_for)" 500
    [ "$code" -eq 0 ] || failed "$label: exit code $code"

    local started_line stopped_line start=""
    started_line=$(tr -d '\r' < "$shots/output.txt" | grep -m 1 '^Music: clip ' || true)
    stopped_line=$(tr -d '\r' < "$shots/output.txt" | grep -m 1 '^Music: stopped ' || true)
    say "  $label: the player says: ${started_line:-no music started}; ${stopped_line:-no stop}"
    if [[ "$started_line" =~ ^Music:\ clip\ 0\ .*\ started\ on\ beat\ 0\ at\ ([0-9.]+)\ s ]]; then
        start=${BASH_REMATCH[1]}
    else
        failed "$label: the music did not start on beat 0"
    fi
    if [[ "$stopped_line" =~ ^Music:\ stopped\ on\ beat\ [0-9]+\ at\ ([0-9.]+)\ s\ of\ the\ music,\ demo\ time\ ([0-9.]+)\ s ]]; then
        local music=${BASH_REMATCH[1]} demo=${BASH_REMATCH[2]}
        awk -v m="$music" -v d="$demo" -v s="${start:-0}" 'BEGIN { x = m - (d - s); exit !(x >= -0.15 && x <= 0.15) }' ||
            failed "$label: at the stop the music was at $music s and the demo at $demo s (the music started at ${start:-?} s): out of step"
    else
        failed "$label: the music was not playing when the demo stopped"
    fi
    check_recording "$label" "$label" 0 $((stopped + 300))
    # Here the beats' spacing is the point: at least eight of them.
    [ "${sound_beats:-0}" -ge 8 ] ||
        failed "$label: ${sound_beats:-no} beats on the recording, too few to tell the clip's tempo (see sound/$label.wav)"
}

# Makes <clip file> the first clip of the example in <folder>: copied into
# its audio folder, and the project's clip named after it.
use_clip() {  # <folder> <clip file>
    local name
    name=$(basename "$2")
    cp "$2" "$1/audio/$name" &&
        jq --arg name "$name" '.audio[0].path = "audio/" + $name | .audio[0].name = $name' "$1/project.json" \
            > "$1/project.json.clip" &&
        mv "$1/project.json.clip" "$1/project.json"
}

# Sends <key> to the player <pid> and waits up to 60 s for it to end; ends
# Wine's processes when it does not.
end_player() {  # <label> <pid> <key>
    press "$3"
    if ! wait_exit "$2" 60; then
        failed "$1: the player did not end within 60 s after $3"
        wineserver -k 2> /dev/null || true
    fi
}

# Starts <folder>/<executable> <arguments> through the launcher in the
# background, its output in $artifacts/<label>; sets $started_pid.
start_program() {  # <label> <folder> <executable> [<argument>...]
    local label=$1 folder=$2 executable=$3
    shift 3
    mkdir -p "$artifacts/$label"
    (cd "$folder" && exec wine /stage/bin/quorvalin_windows_launcher.exe "$executable" "$@") \
        > "$artifacts/$label/output.txt" 2> "$artifacts/$label/stderr.txt" &
    started_pid=$!
}

# The screen saver's settings switch: a message box with no owner, closed
# with Return, then exit code 0.
saver_configure() {  # <folder> <screen saver>
    local label=saver-configure answer code=0 started
    say "$label: $2 /c"
    started=$(milliseconds)
    start_program "$label" "$1" "$2" /c
    local pid=$started_pid
    expected_windows='^Quorvalin Screen Saver$'
    if answer=$(wait_window '^Quorvalin Screen Saver$' 60 "$pid"); then
        say "  $label: its message box showed after $(seconds_text $(( $(milliseconds) - started ))) s"
        { capture && save_png "$artifacts/$label/message-box.png"; } || true
        # Return presses the box's OK button; sent again while the box stays.
        local tries=0
        while kill -0 "$pid" 2> /dev/null && [ "$tries" -lt 20 ]; do
            xdotool windowactivate "$answer" 2> /dev/null || xdotool windowfocus "$answer" 2> /dev/null || true
            xdotool key Return
            wait_exit "$pid" 3 && break
            tries=$((tries + 1))
        done
    else
        { capture && save_png "$artifacts/$label/no-message-box.png"; } || true
        failed "$label: no message box \"Quorvalin Screen Saver\" showed ($answer; see $label/no-message-box.png)"
    fi
    expected_windows='^$'
    if ! wait_exit "$pid" 60; then
        failed "$label: the screen saver did not end after its message box was closed"
        wineserver -k 2> /dev/null || true
    fi
    wait "$pid" || code=$?
    [ "$code" -eq 0 ] || failed "$label: exit code $code"
}

# The preview switch with a window handle: ends at once with 0 and shows no
# window.
saver_preview() {  # <folder> <screen saver>
    local label=saver-preview code=0 started shown=""
    say "$label: $2 /p 65552"
    started=$(milliseconds)
    start_program "$label" "$1" "$2" /p 65552
    local pid=$started_pid
    while kill -0 "$pid" 2> /dev/null && [ $(( $(milliseconds) - started )) -lt 60000 ]; do
        [ -n "$shown" ] || shown=$(failure_boxes | paste -sd ',')
        sleep 0.1
    done
    if kill -0 "$pid" 2> /dev/null; then
        { capture && save_png "$artifacts/$label/still-running.png"; } || true
        failed "$label: the screen saver did not end within 60 s of /p (see $label/still-running.png)"
        wineserver -k 2> /dev/null || true
    else
        say "  $label: ended after $(seconds_text $(( $(milliseconds) - started ))) s"
    fi
    wait "$pid" || code=$?
    [ "$code" -eq 0 ] || failed "$label: exit code $code"
    [ -z "$shown" ] || failed "$label: a window showed: $shown"
}
