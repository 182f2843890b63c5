# shellcheck shell=bash
# The Wine stage's ears, sourced by /stage/run.sh inside the root: a
# PulseAudio server whose default sink "rec" is a null sink, which Wine
# plays into through its PulseAudio driver (so that miniaudio gets its
# WASAPI backend), a recording of that sink's monitor for each program run,
# kept as a WAV file in $artifacts/sound, and the checks on it (sound.pl
# reads it). Times into a recording are the recording's own: the sound it
# holds on file so far, which the recorder writes as it comes (the recorder
# starts a while after it is launched, and the wall clock would run ahead of
# it by that while).
#
# The example's music is a click track: a 60 ms blip on every beat at 256
# BPM (234 ms apart), 880 Hz (1760 Hz on each bar's first beat), 32 beats,
# twice as long as the demo, whose stop row ends it.

sound_folder=$artifacts/sound
clip_spacing=234  # ms between the clip's beats
clip_tone=880     # Hz
loud_floor=-40    # dBFS: a recording that plays the clip is louder than this
quiet_ceiling=-60 # dBFS: and quieter than this where nothing plays
quiet_least=300   # ms: the least recorded sound after a stop that tells its silence

pulse=""
stop_sound() {
    stop_recording
    if [ -n "$pulse" ]; then
        kill "$pulse" 2> /dev/null || true
        wait "$pulse" 2> /dev/null || true
        pulse=""
    fi
}

# Starts the server with its null sink as the default; exits on failure.
start_sound() {
    mkdir -p "$sound_folder"
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --log-target=stderr \
        --load="module-null-sink sink_name=rec rate=48000" --load=module-native-protocol-unix \
        > "$sound_folder/pulseaudio.log" 2>&1 &
    pulse=$!
    local tries
    for tries in $(seq 100); do
        pactl info > /dev/null 2>&1 && break
        kill -0 "$pulse" 2> /dev/null || break
        sleep 0.1
    done
    if ! pactl set-default-sink rec 2> /dev/null; then
        failed "the PulseAudio server did not start (log: sound/pulseaudio.log)"
        exit 1
    fi
    say "a PulseAudio server with a null sink to record from ($(pulseaudio --version))"
}

# --- recordings ------------------------------------------------------------------------------

recorder=""
recording_file=/dev/null
recording_header=0

# Starts recording what is played into $sound_folder/<name>.wav and returns
# once the recording holds sound, so that a program started next is heard
# from its start. Mono at 24 kHz holds the clip's tones and keeps the files
# and their reading small; the recorder asks for its sound in pieces of
# 50 ms, so that what is on file trails what plays by no more than that.
start_recording() {  # <name>
    stop_recording
    recording_file=$sound_folder/$1.wav
    recording_header=0
    rm -f "$recording_file"
    parec -d rec.monitor --format=s16le --rate=24000 --channels=1 --file-format=wav --latency-msec=50 \
        "$recording_file" 2> "$sound_folder/$1.parec.log" &
    recorder=$!
    local started
    started=$(milliseconds)
    while [ "$(recorded_for)" -le 0 ]; do
        if ! recording || [ $(( $(milliseconds) - started )) -ge 30000 ]; then
            failed "the recording sound/$1.wav did not start (log: sound/$1.parec.log)"
            return 0
        fi
        sleep 0.05
    done
    say "  recording sound/$1.wav: its sound began $(seconds_text $(( $(milliseconds) - started ))) s after the recorder was started"
}

# Milliseconds of sound the recording holds so far: the bytes after its
# header, 48 a millisecond (24,000 samples a second of 2 bytes each). The
# header's length is read once it is on file: the "data" chunk's start.
recorded_for() {
    local size
    size=$(stat -c %s "$recording_file" 2> /dev/null || echo 0)
    if [ "$recording_header" -eq 0 ] && [ "$size" -gt 0 ]; then
        recording_header=$(perl /stage/lib/sound.pl --data-offset "$recording_file" 2> /dev/null || echo 0)
    fi
    if [ "$recording_header" -eq 0 ] || [ "$size" -le "$recording_header" ]; then
        echo 0
    else
        echo $(( (size - recording_header) / 48 ))
    fi
}

# Ends the recording (parec closes its file on SIGINT).
stop_recording() {
    if [ -n "$recorder" ]; then
        kill -INT "$recorder" 2> /dev/null || true
        wait "$recorder" 2> /dev/null || true
        recorder=""
    fi
}

# Whether the recorder still records (a wait for the recording to grow
# ends when it does not).
recording() {
    [ -n "$recorder" ] && kill -0 "$recorder" 2> /dev/null
}

# Keeps recording until it holds <ms> milliseconds past <since> (ms into
# the recording), then ends it.
record_tail() {  # <since> <ms>
    local until=$(( $1 + $2 ))
    while [ "$(recorded_for)" -lt "$until" ] && recording; do
        sleep 0.05
    done
    stop_recording
}

# sound.pl's figures for <name>'s recording from <from> ms, split at <split>
# ms; sets $sound_figures ("" when the file could not be read) and each
# figure as sound_<name> (sound_level, sound_beats, sound_spacing, ...).
read_figures() {  # <name> <from> <split>
    sound_figures=$(perl /stage/lib/sound.pl "$sound_folder/$1.wav" "$(awk -v ms="$2" 'BEGIN { print ms / 1000 }')" \
        "$(awk -v ms="$3" 'BEGIN { print ms / 1000 }')" 2> "$sound_folder/$1.sound.log" || true)
    local pair
    for pair in $sound_figures; do
        printf -v "sound_${pair%%=*}" '%s' "${pair#*=}"
    done
}

# The clip sounded from <from> to <split> ms of the recording: its level
# above the floor and its tone, and, when at least four beats were heard,
# their spacing; from <split> on, silence, over at least $quiet_least ms of
# the recording. Prints the figures; a check that fails is counted (failed),
# and the function still succeeds.
check_recording() {  # <label> <name> <from> <split>
    local label=$1 name=$2 from=$3 split=$4
    read_figures "$name" "$from" "$split"
    if [ -z "$sound_figures" ]; then
        failed "$label: the recording sound/$name.wav could not be read ($(head -n 1 "$sound_folder/$name.sound.log"))"
        return 0
    fi
    say "  $label: recorded $sound_seconds s; $(seconds_text "$from") s to $(seconds_text "$split") s: ${sound_level} dBFS, $sound_beats beats ${sound_spacing} ms apart, ${sound_tone} Hz; after: ${sound_after} dBFS over $sound_tail s"
    if awk -v l="$sound_level" -v f="$loud_floor" 'BEGIN { exit !(l < f) }'; then
        failed "$label: the recording is silent while the program played (${sound_level} dBFS; see sound/$name.wav)"
        return 0
    fi
    awk -v t="$sound_tone" -v c="$clip_tone" 'BEGIN { exit !(t >= c * 0.9 && t <= c * 1.1) }' ||
        failed "$label: the recording's tone is ${sound_tone} Hz, not the clip's $clip_tone Hz (see sound/$name.wav)"
    if [ "$sound_beats" -ge 4 ]; then
        awk -v s="$sound_spacing" -v c="$clip_spacing" 'BEGIN { exit !(s >= c - 12 && s <= c + 12) }' ||
            failed "$label: the recording's beats are ${sound_spacing} ms apart, not the clip's $clip_spacing ms (see sound/$name.wav)"
    fi
    if awk -v t="$sound_tail" -v l="$quiet_least" 'BEGIN { exit !(t * 1000 < l) }'; then
        failed "$label: the recording holds $sound_tail s after $(seconds_text "$split") s, too little to hear silence (at least $(seconds_text "$quiet_least") s; see sound/$name.wav)"
    elif awk -v a="$sound_after" -v c="$quiet_ceiling" 'BEGIN { exit !(a > c) }'; then
        failed "$label: the recording is not silent after $(seconds_text "$split") s (${sound_after} dBFS; see sound/$name.wav)"
    fi
    return 0
}
