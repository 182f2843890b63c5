# shellcheck shell=bash
# The Wine stage's means of watching and steering a program, sourced by
# /stage/run.sh inside the root: the virtual display and the Wine prefix,
# screenshots and their pixels, the frame counter, input that is held until
# the program has drawn frames with it, and waits that poll what the program
# shows until it changes, each printing how long it waited.
#
# Frames are counted from Wine's own trace of the swap chain's Present
# (WINEDEBUG trace+dxgi), written to the program's standard error: the file
# named by $frame_log.

failures=0
failed() {
    echo "wine-stage: FAILED: $*" >&2
    failures=$((failures + 1))
}

say() {
    echo "wine-stage: $*"
}

milliseconds() {
    echo $(( $(date +%s%N) / 1000000 ))
}

# "12.3" for a span of milliseconds.
seconds_text() {
    printf '%d.%d' $(( $1 / 1000 )) $(( $1 % 1000 / 100 ))
}

# Wine's debug channels for a program whose frames are counted.
frame_trace=-all,trace+dxgi

# The Windows form of a path inside the root (Wine's drive Z: is /).
windows_path() {  # <path>
    printf 'Z:%s' "$(tr / '\\' <<< "$1")"
}

# --- the X display and the Wine prefix ---------------------------------------------------------

xvfb=""
stop_display() {
    wineserver -k 2> /dev/null || true
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2> /dev/null || true
        wait "$xvfb" 2> /dev/null || true
    fi
}

# Starts Xvfb (1280x720) and prepares the Wine prefix; exits on failure.
start_display() {
    # Xvfb picks a free display number itself: its abstract socket is shared
    # with every other X server on this machine, chroot or not. Keys do not
    # repeat: a key held for a slow program's frames stays one press.
    Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp -r > "$artifacts/xvfb.display" 2> "$artifacts/xvfb.log" &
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

    say "$(wine --version), preparing the Wine prefix"
    timeout 300 wineboot -i > "$artifacts/wineboot.log" 2>&1 ||
        { failed "wineboot could not prepare the Wine prefix (log: wineboot.log)"; exit 1; }
}

# --- screenshots and pixels ----------------------------------------------------------------------

# The last screenshot, raw.
raw=/tmp/screen.xwd

capture() {
    xwd -root -silent -out "$raw" 2> /dev/null
}

# Keeps a raw screenshot as <name>.xwd for later comparisons.
keep_raw() {  # <name>
    cp "$raw" "/tmp/$1.xwd" 2> /dev/null || true
}

# Writes the last screenshot as a PNG file.
save_png() {  # <path>
    convert "xwd:$raw" "$1" 2> /dev/null
}

pixels() {
    perl /stage/lib/pixels.pl "$@"
}

# "r g b" of each point of the last screenshot, one line each.
pixels_at() {  # <x>,<y>...
    pixels at "$raw" "$@" 2> /dev/null
}

# Pixels of the last screenshot in a rectangle for which a test over $r, $g
# and $b holds; 0 when it cannot be read.
count_pixels() {  # <WxH+X+Y> <test>
    pixels count "$raw" "$1" "$2" 2> /dev/null || echo 0
}

# Pixels of a rectangle that differ between a kept screenshot and the last
# one by more than <tolerance> in a channel (default 24, which ignores
# dithering and blending noise).
changed_pixels() {  # <kept name> <WxH+X+Y> [<tolerance>]
    pixels diff "/tmp/$1.xwd" "$raw" "$2" "${3:-24}" 2> /dev/null || echo 0
}

# --- frames ------------------------------------------------------------------------------------------

frame_log=/dev/null
# The process of the watched program; a wait for its frames ends when it ends.
watched_pid=""

# Whether the watched program (if any) still runs.
still_running() {
    [ -z "$watched_pid" ] || kill -0 "$watched_pid" 2> /dev/null
}

# Frames the watched program has presented so far.
frames() {
    grep -c 'd3d12_swapchain_Present' "$frame_log" 2> /dev/null || true
}

# Waits until the program has presented <n> more frames than <since>, for
# at most <seconds>; fails at the limit or when the program has ended. With
# <until>, a command, the wait also ends (successfully) when it succeeds.
wait_frames() {  # <since> <n> <seconds> [<until>]
    local limit=$(( $(milliseconds) + $3 * 1000 ))
    while [ $(( $(frames) - $1 )) -lt "$2" ]; do
        [ "$(milliseconds)" -lt "$limit" ] || return 1
        [ -z "$watched_pid" ] || kill -0 "$watched_pid" 2> /dev/null || return 1
        [ -z "${4:-}" ] || ! $4 || return 0
        sleep 0.05
    done
}

# The program's frames per second over at least <seconds> and 10 frames
# (at most 60 s), as "<fps> <frames> <milliseconds>".
measure_fps() {  # <seconds>
    local first start now count
    first=$(frames)
    wait_frames "$first" 1 60 || { echo "0 0 60000"; return; }
    first=$(frames)
    start=$(milliseconds)
    while :; do
        sleep 0.2
        now=$(milliseconds)
        count=$(( $(frames) - first ))
        if { [ $((now - start)) -ge $(($1 * 1000)) ] && [ "$count" -ge 10 ]; } || [ $((now - start)) -ge 60000 ]; then
            break
        fi
    done
    awk -v n="$count" -v ms=$((now - start)) 'BEGIN { printf "%.1f %d %d\n", n * 1000 / ms, n, ms }'
}

# --- input ---------------------------------------------------------------------------------------------

# Every key and button stays down until the program has presented two frames
# (its interface reads their state once a frame, so a press and release
# between two frames would go unseen; the second frame after an input is the
# first that surely began after it); at most 60 s, or until $hold_ends, a
# command, succeeds: a program that opens a dialog on an input draws no
# frame until the dialog closes.
hold_limit=60
hold_ends=""

# Presses a chord (keys as xdotool names them, modifiers first), holds it
# for two frames and releases it in reverse order.
press() {  # <key>...
    local start keys=("$@") up=() i
    start=$(frames)
    xdotool keydown "${keys[@]}"
    wait_frames "$start" 2 "$hold_limit" "$hold_ends" || ! still_running ||
        say "  (no frame drawn while ${keys[*]} was held for $hold_limit s)"
    for (( i = ${#keys[@]} - 1; i >= 0; i-- )); do
        up+=("${keys[i]}")
    done
    xdotool keyup "${up[@]}"
}

# A left click at a point: the pointer rests there for two frames, the
# button is held for two, and the pointer stays for two more, so that the
# release is seen where the button went down.
click() {  # <x> <y>
    local start
    start=$(frames)
    xdotool mousemove "$1" "$2"
    wait_frames "$start" 2 "$hold_limit" || true
    start=$(frames)
    xdotool mousedown 1
    wait_frames "$start" 2 "$hold_limit" "$hold_ends" || ! still_running ||
        say "  (no frame drawn while the button was held for $hold_limit s)"
    start=$(frames)
    xdotool mouseup 1
    wait_frames "$start" 2 "$hold_limit" "$hold_ends" || true
}

# Characters typed into the focused window (they reach the program as
# characters, which its interface queues, so none is lost between frames).
type_text() {  # <text>
    xdotool type --delay 20 "$1"
}

# --- waits ------------------------------------------------------------------------------------------------

# How long one step may wait for the program.
step_limit=60

# Sends an input, then takes screenshots until <check> succeeds (a command
# that reads the last screenshot, $raw, and may take its own), for at most
# $step_limit seconds after the input went out. When <check> has not
# succeeded after the program drew 20 frames and 3 s since then, and
# <unchanged> (a command; "" for never) says the screen shows no reaction to
# it at all, the input is sent again. Prints the whole step's time (the
# input's hold included) as "<label>: <seconds> s, <frames> frames". Fails
# at the limit.
step() {  # <label> <send> <check> [<unchanged>]
    local label=$1 send=$2 check=$3 unchanged=${4:-}
    local start frames_start first_sent sent sent_frames now resent=0
    start=$(milliseconds)
    frames_start=$(frames)
    capture || true
    keep_raw before-step
    $send
    sent=$(milliseconds)
    first_sent=$sent
    sent_frames=$(frames)
    while :; do
        capture || true
        if $check; then
            local again=""
            [ "$resent" -eq 0 ] || again=", input sent $((resent + 1)) times"
            say "  $label: $(seconds_text $(( $(milliseconds) - start ))) s, $(( $(frames) - frames_start )) frames$again"
            return 0
        fi
        now=$(milliseconds)
        if [ $((now - first_sent)) -ge $((step_limit * 1000)) ]; then
            say "  $label: no reaction within $step_limit s ($(( $(frames) - frames_start )) frames)"
            return 1
        fi
        if [ -n "$unchanged" ] && [ $((now - sent)) -ge 3000 ] && [ $(( $(frames) - sent_frames )) -ge 20 ] &&
            $unchanged; then
            $send
            resent=$((resent + 1))
            sent=$(milliseconds)
            sent_frames=$(frames)
        fi
        sleep 0.1
    done
}

# Waits up to <seconds> for a visible window whose name matches <pattern>
# and prints its id. Otherwise prints why not and fails: "box: <names>" when
# a failure box showed first (see failure_boxes), "ended" when process
# <pid> ended, "timeout".
wait_window() {  # <pattern> <seconds> <pid>
    local limit id boxes next_box_look=0
    limit=$(( $(milliseconds) + $2 * 1000 ))
    while [ "$(milliseconds)" -lt "$limit" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        if [ "$(milliseconds)" -ge "$next_box_look" ]; then
            boxes=$(failure_boxes)
            [ -z "$boxes" ] || { echo "box: $(paste -sd ',' <<< "$boxes")"; return 1; }
            next_box_look=$(( $(milliseconds) + 1000 ))
        fi
        kill -0 "$3" 2> /dev/null || { echo ended; return 1; }
        sleep 0.1
    done
    echo timeout
    return 1
}

# Names of the visible top-level windows that are neither the program's
# own nor expected (the names in $expected_windows, a regular expression):
# Wine shows a message box as a window of its own, named by its caption.
expected_windows='^$'
failure_boxes() {
    local id name
    for id in $(xdotool search --onlyvisible --name '.' 2> /dev/null); do
        name=$(xdotool getwindowname "$id" 2> /dev/null || true)
        [[ -z "$name" || "$name" =~ $expected_windows ]] || echo "$name"
    done | sort -u
}

# Prints how long a wait that began at <started> (milliseconds) took.
say_waited() {  # <label> <started>
    say "  $1: $(seconds_text $(( $(milliseconds) - $2 ))) s"
}

# Waits until process <pid> has ended, at most <seconds>; fails otherwise.
wait_exit() {  # <pid> <seconds>
    local limit=$(( $(milliseconds) + $2 * 1000 ))
    while kill -0 "$1" 2> /dev/null; do
        [ "$(milliseconds)" -lt "$limit" ] || return 1
        sleep 0.1
    done
}
