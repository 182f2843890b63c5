# shellcheck shell=bash
# The IDE's checks, sourced by /stage/run.sh inside the root: the IDE (a
# copy of /stage/ide-program, with the stage's compiler library and the
# prebuilt player beside it, in the CJK-named folder) on a scratch workspace
# in the Latin-1 and Greek-named one, holding the example with its DXBC
# blobs, used as a user uses it, by keys and clicks, every step checked by
# screenshots (kept in $artifacts/ide) or by the files it writes.
#
# The places below are those of the IDE's layouts on the 1280x720 display.

ide_title="Moxelrig's Quorvalin - Shaders on the Beat"
ide_shots=$artifacts/ide
ide_program=$cjk/ide/program
ide_workspace=$latin_greek/ide/workspace
ide_project=$ide_workspace/projects/pulse
export_folder=$latin_greek/ide/export
# What is typed into the file dialogs: paths relative to the folder each
# opens in, as a user clicks there (the typing tool types ASCII only). The
# Open dialog opens in the workspace's projects folder; the Save As dialog
# of the export in the folder of the file last opened through a dialog, the
# example's.
ide_project_typed='pulse\project.json'
export_typed='..\..\..\export\Pulse.exe'

# The mode tabs (a point inside each, left of its name): Demo, Scene, Post FX.
mode_tab_points=(7,47 52,47 102,47)
# The preview picture: of the Demo mode, of the Scene mode and of the Post
# FX mode.
demo_preview=340x190+628+489
scene_preview=236x130+1027+294
postfx_preview=236x130+1018+288
# The Diagnostics window's text in the Scene mode.
scene_diagnostics=250x76+1019+498
# The Shader Editor's text in the Scene mode, and the start of its sixth
# line (the first scene's return statement).
scene_editor=670x420+325+212
scene_editor_line6=(361 297)
# The Transport window's Start and Stop buttons (the same in every mode),
# and a point inside each.
start_button=136x18+13+88
stop_button=136x18+156+88
start_point=(81 97)
stop_point=(224 97)
# The menus' names in the menu bar and the items used (File: Build
# Settings..., Export Runtime Package...; Theme: the second theme, Edit
# Theme...; Tuts: the first group and its first page; Help: About).
file_menu=(25 33)
theme_menu=(98 33)
tuts_menu=(183 33)
help_menu=(216 33)
build_settings_item=(60 218)
export_item=(80 234)
second_theme_item=(110 70)
edit_theme_item=(110 170)
tutorial_group_item=(220 54)
tutorial_page_item=(340 54)
about_item=(225 54)
# The first item row of the menu opened at <x> of the menu bar (every menu
# is at least 60 pixels wide and opens below its name).
menu_row() {  # <x>
    echo "60x16+$(($1 - 12))+46"
}
# Close buttons: the About window's, the theme editor's and the tutorial's.
about_close=(883 113)
theme_editor_close=(679 645)
tutorial_close=(208 673)
# Bands of one colour that a window draws: the title bars of the About
# window, the theme editor and the tutorial (clear of their titles and
# buttons); the Build Settings window's Clear button, left of its label; a
# bare stretch of the Post FX mode's source panel, which the second theme
# colours.
about_mark=340x12+520+108
theme_editor_mark=580x12+420+54
tutorial_mark=400x10+680+16
build_settings_mark=200x12+170+527
theme_switch_mark=260x100+14+585
# The Post FX mode: the source scene combo and its Flash item, the pixel
# preset list's Vignette row, Add Preset, and the Shader Editor's Compile.
fx_source_combo=(100 527)
fx_source_flash=(34 598)
fx_vignette_preset=(66 185)
fx_add_preset=(120 323)
fx_compile=(370 311)
# The title bar's close button.
title_close=(1269 12)
# The menus' names in the menu bar (File to Help), for the interface font.
menu_names=240x16+12+24

# Pixels of the example's first scene (Rings: blue at 0.6, green 0.3 of
# red), and of the colour the typed line gives it (green above blue, which
# the first scene never has).
rings_test='$b >= 140 && $b <= 165 && $r >= 10 && $g <= 80 && abs(10 * $g - 3 * $r) <= 40'
typed_test='$g > $b + 20'
# The line typed into the first scene (just before its return), the error
# typed after it, and the text that mends the error.
typed_statement='rings = 3.0;'
typed_line="    $typed_statement"
error_text='rings = rings *'
mend_text=' 1.0; '

# The IDE's process, and whether the close button was clicked.
ide=""
ide_closed=0

# Takes a screenshot as <name>.png among the IDE's.
ide_shot() {  # <name>
    capture && save_png "$ide_shots/$1.png" || failed "ide: screenshot $1 could not be taken"
}

# A failed check about the IDE, with the screenshot that shows it.
ide_failed() {  # <name> <text>
    ide_shot "$1"
    failed "ide: $2 (see ide/$1.png)"
}

# The mode whose tab is highlighted: the tab whose colour differs from the
# other two, which look alike (0 Demo, 1 Scene, 2 Post FX); -1 otherwise.
shown_mode() {
    local -a c
    mapfile -t c < <(pixels_at "${mode_tab_points[@]}")
    awk -v a="${c[0]}" -v b="${c[1]}" -v c="${c[2]}" 'function far(x, y,   p, q) {
            split(x, p, " "); split(y, q, " ")
            return (p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2 + (p[3] - q[3]) ^ 2 > 900
        }
        BEGIN {
            if (far(a, b) && far(a, c) && !far(b, c)) print 0
            else if (far(b, a) && far(b, c) && !far(a, c)) print 1
            else if (far(c, a) && far(c, b) && !far(a, b)) print 2
            else print -1
        }'
}

# --- checks of the last screenshot, for step ---------------------------------------------------------

tabs_unchanged() { [ "$(changed_pixels before-step 160x16+0+41)" -eq 0 ]; }
scene_mode_shown() { [ "$(shown_mode)" -eq 1 ]; }
demo_mode_shown() { [ "$(shown_mode)" -eq 0 ]; }
postfx_mode_shown() { [ "$(shown_mode)" -eq 2 ]; }
# The menu whose first row is $menu_area opened, or not, since the step's
# input; it closed again, since menu-before. A menu's background is close
# to the bar's: small differences count.
menu_area=""
menu_unchanged() { [ "$(changed_pixels before-step "$menu_area" 8)" -lt 300 ]; }
menu_opened() { [ "$(changed_pixels before-step "$menu_area" 8)" -ge 300 ]; }
menu_closed() { [ "$(changed_pixels menu-before "$menu_area" 8)" -lt 300 ]; }
scene_preview_moved() { [ "$(changed_pixels before-step "$scene_preview")" -ge 3000 ]; }
# More than the blinking cursor changed in the Shader Editor.
editor_changed() { [ "$(changed_pixels before-step "$scene_editor")" -ge 60 ]; }
postfx_preview_changed() { [ "$(changed_pixels before-step "$postfx_preview")" -ge 1000 ]; }
screen_unchanged() { [ "$(changed_pixels before-step 1280x700+0+20)" -lt 100 ]; }

# The typed colour fills most of the preview, and no pixel of the old
# picture is left.
typed_picture_shown() {
    [ "$(count_pixels "$scene_preview" "$typed_test")" -ge 18000 ] &&
        [ "$(count_pixels "$scene_preview" "$rings_test")" -lt 500 ]
}

# The Diagnostics window shows what it showed after the example's own
# compile: "No errors or warnings." and "Compilation Successful.".
diagnostics_say_success() { [ "$(changed_pixels diagnostics-success "$scene_diagnostics")" -le 20 ]; }
diagnostics_list_error() { [ "$(changed_pixels diagnostics-success "$scene_diagnostics")" -ge 150 ]; }

# --- starting and ending ---------------------------------------------------------------------------------

# Starts the IDE (session <n>) and waits for its window and first frames.
ide_start() {  # <n>
    local session=$1 program=$ide_program
    rm -rf "$program"
    mkdir -p "$program"
    cp -r /stage/ide-program/. "$program/"
    say "ide: QuorvalinIIDE.exe, start $session"
    frame_log=$ide_shots/stderr-$session.txt
    (cd "$program" && WINEDEBUG=$frame_trace QUORVALIN_WORKSPACE=$(windows_path "$ide_workspace") \
        VKD3D_CAPS_OVERRIDE=feature_level=12.0 LP_NUM_THREADS=2 \
        exec wine /stage/bin/quorvalin_windows_launcher.exe QuorvalinIIDE.exe) \
        > "$ide_shots/output-$session.txt" 2> "$frame_log" &
    ide=$!
    watched_pid=$ide
    hold_ends=ide_dialog_shown
    ide_closed=0
    expected_windows="^($ide_title.*)\$"
    local answer started
    started=$(milliseconds)
    if ! answer=$(wait_window "^$ide_title" 180 "$ide"); then
        ide_missing "the IDE's window" "$answer" "start-$session"
        return 1
    fi
    if ! wait_frames 0 10 180; then
        ide_failed "start-$session" "the IDE drew no 10 frames within 180 s of its window"
        return 1
    fi
    say "  its window and 10 frames: $(seconds_text $(( $(milliseconds) - started ))) s"
}

# A visible window besides the IDE's own: a dialog or message box it opened.
ide_dialog_shown() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2> /dev/null); do
        [[ "$(xdotool getwindowname "$id" 2> /dev/null)" == "$ide_title"* ]] || return 0
    done
    return 1
}

# Fails the stage for a window that did not show: <what> and why.
ide_missing() {  # <what> <wait_window's answer> <screenshot name>
    ide_shot "$3"
    case "$2" in
    box:*) failed "ide: a message box showed instead of $1: ${2#box: } (see ide/$3.png)" ;;
    ended) failed "ide: the IDE ended before $1 showed (see ide/output-*.txt)" ;;
    *) failed "ide: $1 did not show in time (see ide/$3.png)" ;;
    esac
}

# A check at a step fails the stage, and a message box on screen too.
ide_check_boxes() {  # <screenshot name>
    local boxes
    boxes=$(failure_boxes)
    if [ -n "$boxes" ]; then
        ide_failed "$1" "a message box is on screen at $1: $(paste -sd ',' <<< "$boxes")"
        return 1
    fi
}

# The example through File > Open (Ctrl+O): Wine's own Open dialog,
# answered with the project file's path from the projects folder.
ide_open_example() {
    local answer
    xdotool mousemove "$centre_x" "$centre_y"
    expected_windows="^($ide_title.*|Open)\$"
    step "Ctrl+O: the Open dialog" "press ctrl o" open_dialog_shown "" || {
        ide_failed open-dialog "Ctrl+O opened no Open dialog"
        return 1
    }
    answer=$(xdotool search --onlyvisible --name '^Open$' | head -n 1)
    xdotool windowfocus "$answer" 2> /dev/null || true
    type_text "$ide_project_typed"
    xdotool key Return
    local started
    started=$(milliseconds)
    if ! answer=$(wait_window "^$ide_title - project\$" "$step_limit" "$ide"); then
        ide_missing "the title naming the opened example" "$answer" opened
        return 1
    fi
    say_waited "the project's path typed: the title names the example" "$started"
    expected_windows="^($ide_title.*)\$"
}
open_dialog_shown() { xdotool search --onlyvisible --name '^Open$' > /dev/null 2>&1; }

# Closes the IDE with its title bar's close button and checks how it ended.
ide_close() {  # <n>
    local session=$1 code=0
    click "${title_close[@]}"
    ide_closed=1
    if ! wait_exit "$ide" 60; then
        ide_shot "still-running-$session"
        failed "ide: the IDE did not end within 60 s of its close button (see ide/still-running-$session.png)"
        wineserver -k 2> /dev/null || true
    fi
    wait "$ide" || code=$?
    [ "$code" -eq 0 ] || failed "ide: exit code $code (start $session)"
    local bad
    bad=$(cat "$ide_shots/output-$session.txt" "$ide_shots/stderr-$session.txt" | tr -d '\r' |
        grep -E '^E[0-9]+( |$)|failed \(0x' | head -n 5 || true)
    [ -z "$bad" ] || failed "ide: the IDE reports: $bad"
    ide=""
    watched_pid=""
    hold_ends=""
}

# Ends an IDE whose checks stopped on the way (they said why).
ide_abandon() {
    if [ -n "$ide" ]; then
        wineserver -k 2> /dev/null || true
        wait "$ide" 2> /dev/null || true
        ide=""
        watched_pid=""
        hold_ends=""
    fi
}

# --- the first start: the example, its modes, editing, saving, windows ----------------------------------

# The frame rate with the first scene (two post effects) shown, against an
# empty project's: at least half.
ide_fps_empty=""
ide_measure_empty() {
    local measured
    measured=$(measure_fps 5)
    ide_fps_empty=${measured%% *}
    say "  frames per second, empty project: $ide_fps_empty ($(cut -d ' ' -f 2 <<< "$measured") frames in $(seconds_text "${measured##* }") s)"
}
ide_check_fps() {
    local measured fps
    measured=$(measure_fps 5)
    fps=${measured%% *}
    say "  frames per second, the first scene selected: $fps ($(cut -d ' ' -f 2 <<< "$measured") frames in $(seconds_text "${measured##* }") s; empty project: $ide_fps_empty)"
    awk -v a="$fps" -v b="$ide_fps_empty" 'BEGIN { exit !(a * 2 >= b) }' ||
        failed "ide: $fps frames per second with the example's first scene selected, less than half of the empty project's $ide_fps_empty"
}

# The Transport's Start and Stop buttons draw their icon font's glyphs: two
# different shapes, where the fallback would draw the same "?" twice.
ide_check_icons() {
    [ -f /stage/ide-program/editor_assets/fonts/OpenFontIcons.ttf ] ||
        failed "ide: the IDE's folder holds no icon font (editor_assets/fonts/OpenFontIcons.ttf)"
    capture || true
    local glyph='$r < 120 && $g > 120'  # the icon colour (cyan), not the labels' (near white)
    local start stop
    start=$(pixels mask "$raw" "$start_button" "$glyph")
    stop=$(pixels mask "$raw" "$stop_button" "$glyph")
    if [ -z "$start" ] || [ -z "$stop" ]; then
        ide_failed icons "the Transport's Start or Stop button draws no icon"
    elif [ "$start" = "$stop" ]; then
        ide_failed icons "the Transport's Start and Stop buttons draw the same glyph (the fallback box, not their icons)"
    else
        say "  icons: Start and Stop draw glyphs of their own"
    fi
}

# The menu bar draws its names in Orbitron, the interface and menu font
# shipped in the IDE's folder: a smoothed outline font, whose edges blend
# into the bar in many shades, where Dear ImGui's built-in pixel font,
# which the IDE falls back to without the file, draws in two colours.
ide_check_interface_font() {
    [ -f "$ide_program/editor_assets/fonts/OrbitronMedium-Bz9B.ttf" ] ||
        failed "ide: the IDE's folder holds no interface font (editor_assets/fonts/OrbitronMedium-Bz9B.ttf)"
    capture || true
    local colours
    colours=$(pixels colours "$raw" "$menu_names" 2> /dev/null || echo 0)
    if [ "$colours" -lt 40 ]; then
        ide_failed interface-font "the menu bar's names are drawn in $colours colours: Dear ImGui's pixel font, not Orbitron"
    else
        say "  interface font: the menu bar's names drawn smoothed, in $colours colours"
    fi
}

# The modes: Scene (Alt+W), Demo (Alt+Q), Post FX (Alt+E), each in its own
# layout, and the first scene in the previews of the Scene and Demo modes.
ide_modes() {
    local before=$1
    step "Alt+W: the Scene mode" "press alt w" scene_mode_shown tabs_unchanged || {
        ide_failed mode-scene "Alt+W did not switch to the Scene mode"
        return 1
    }
    # The preview compiles the scene first: its picture follows.
    step "the first scene in the preview" ":" scene_rings_shown "" ||
        ide_failed mode-scene "the Scene mode shows no preview of the example's first scene ($(count_pixels "$scene_preview" "$rings_test") pixels in its colours; $before on the whole screen before the project)"
    ide_shot mode-scene
    keep_raw diagnostics-success
    step "Alt+Q: the Demo mode" "press alt q" demo_rings_shown tabs_unchanged ||
        ide_failed mode-demo "Alt+Q did not show the Demo mode with the first scene in its preview"
    ide_shot mode-demo
    step "Alt+E: the Post FX mode" "press alt e" postfx_mode_shown tabs_unchanged ||
        ide_failed mode-postfx "Alt+E did not switch to the Post FX mode"
    ide_shot mode-postfx
    step "Alt+W: the Scene mode again" "press alt w" scene_rings_shown tabs_unchanged ||
        { ide_failed mode-scene-again "Alt+W did not bring back the Scene mode"; return 1; }
    ide_check_boxes mode-scene-again
}
scene_rings_shown() { scene_mode_shown && [ "$(count_pixels "$scene_preview" "$rings_test")" -ge 10000 ]; }
demo_rings_shown() { demo_mode_shown && [ "$(count_pixels "$demo_preview" "$rings_test")" -ge 20000 ]; }

# The File menu, opened by a click on its name; Escape closes it.
ide_file_menu() {
    capture || true
    keep_raw menu-before
    menu_area=$(menu_row "${file_menu[0]}")
    step "a click on File: its menu" "click ${file_menu[*]}" menu_opened menu_unchanged ||
        ide_failed menu-file "a click on File opened no menu"
    ide_shot menu-file
    step "Escape: the menu closed" "press Escape" menu_closed "" ||
        ide_failed menu-closed "Escape did not close the File menu"
}

# A live preview: started with Alt+Space, the Scene mode's preview moves on
# with the transport's time; Alt+X stops it.
ide_playing() {
    step "Alt+Space: the preview moves" "press alt space" scene_preview_moved "" ||
        ide_failed playing "the preview stood still after Alt+Space"
    ide_shot playing
    step "Alt+X: the preview stops" "press alt x" preview_stands_still "" ||
        ide_failed stopped "the preview still moved after Alt+X"
}
# The preview (the Scene mode's, or <area>) is the same in two screenshots
# three (or <frames>) frames apart.
preview_stands_still() {  # [<area>] [<frames>]
    keep_raw still
    wait_frames "$(frames)" "${2:-3}" "$step_limit" || return 1
    capture || true
    [ "$(changed_pixels still "${1:-$scene_preview}")" -lt 100 ]
}

# The music in the Demo mode: the Transport's Start plays the track from its
# first row, which starts the example's music; Stop silences it. A first
# pass plays the whole track up to its stop row, so that the second, the
# one recorded, finds every pipeline built (the software renderer takes
# seconds over a pipeline's first draw, which would hold back the click on
# Stop); the recording runs from before Start until a second after Stop.
# The second pass waits for the music's first beat only, watching the
# recording alone (the first pass saw the preview move): Stop must come
# before the track's stop row, 3.75 s into the music, however slowly the
# screenshots and the program's frames follow each other.
ide_music() {
    step "Alt+Q: the Demo mode" "press alt q" demo_mode_shown tabs_unchanged ||
        { ide_failed music "Alt+Q did not switch to the Demo mode"; return 1; }
    step "Start: a first pass through the track" "click ${start_point[*]}" demo_preview_moved "" ||
        { ide_failed music "the Demo mode's preview stood still after a click on Start"; return 1; }
    step "the track's stop row: the preview holds for 30 frames" ":" demo_preview_held "" ||
        { ide_failed music "the Demo mode's preview still moved after the track's stop row"; return 1; }
    step "Stop: back to the first row" "click ${stop_point[*]}" ":" "" || true
    start_recording ide
    local started
    started=$(milliseconds)
    click "${start_point[@]}"
    if music_heard_within "$step_limit"; then
        say_waited "Start: the music's first beat on the recording" "$started"
    else
        ide_failed music "no beat of the music reached the recording within $step_limit s of a click on Start"
    fi
    local clicked
    clicked=$(recorded_for)
    click "${stop_point[@]}"
    step "Stop: the demo stops" ":" demo_preview_stands_still "" ||
        ide_failed music "the Demo mode's preview still moved after a click on Stop"
    local stopped
    stopped=$(recorded_for)
    say "  the click on Stop $(seconds_text "$clicked") s into the recording, the preview still at $(seconds_text "$stopped") s"
    record_tail "$stopped" 1000
    check_recording ide-music ide 0 $((stopped + 300))
    # The track plays on for 15 beats: Stop came before its stop row did.
    [ "${sound_beats:-0}" -lt 15 ] ||
        failed "ide: the music played $sound_beats beats: the track's stop row ended it, not the click on Stop"
}
demo_preview_moved() { [ "$(changed_pixels before-step "$demo_preview")" -ge 3000 ]; }
demo_preview_stands_still() { preview_stands_still "$demo_preview"; }
# The same over 30 frames: a frame the software renderer takes seconds over
# holds the picture for a while, a stopped track for good.
demo_preview_held() { preview_stands_still "$demo_preview" 30; }
# Waits until the clip's first beat is on the recording, reading nothing
# else, for at most <seconds> and while the IDE runs; fails otherwise.
music_heard_within() {  # <seconds>
    local limit=$(( $(milliseconds) + $1 * 1000 ))
    until sound_beats=0 && read_figures ide 0 "$(recorded_for)" && [ "$sound_beats" -ge 1 ]; do
        [ "$(milliseconds)" -lt "$limit" ] && still_running || return 1
        sleep 0.05
    done
}

# Editing the first scene in the Shader Editor: a line that changes its
# colours, compiled with Ctrl+Enter; then an error, which the Diagnostics
# window lists while the preview keeps the last good picture; then the
# error mended and compiled again.
ide_edit() {
    step "a click on the Shader Editor's sixth line" "click ${scene_editor_line6[*]}" true "" || return 1
    step "typing \"$typed_statement\"" send_typed_line editor_changed "" ||
        { ide_failed typed "the typed line did not show in the Shader Editor"; return 1; }
    step "Return" "press Return" editor_changed "" || { ide_failed typed "Return changed nothing"; return 1; }
    ide_shot typed
    step "Ctrl+Enter: the new colours" "press ctrl Return" typed_picture_shown "" ||
        { ide_failed compiled "the preview did not take the typed line's colours after Ctrl+Enter ($(count_pixels "$scene_preview" "$typed_test") pixels in them)"; return 1; }
    step "the Diagnostics window says the compile succeeded" ":" diagnostics_say_success "" ||
        ide_failed compiled "the Diagnostics window does not say \"Compilation Successful.\" after the compile"
    ide_shot compiled

    step "typing \"$error_text\"" send_error_text editor_changed "" ||
        { ide_failed error-typed "the typed error did not show in the Shader Editor"; return 1; }
    step "Ctrl+Enter: the error listed" "press ctrl Return" diagnostics_list_error "" ||
        ide_failed error "the Diagnostics window lists no error after compiling \"$error_text\""
    ide_shot error
    typed_picture_shown ||
        ide_failed error "the preview lost the last good picture after the failed compile"

    step "typing \"${mend_text# }\"" send_mend_text editor_changed "" ||
        { ide_failed mended "the typed text did not show in the Shader Editor"; return 1; }
    step "Ctrl+Enter: compiled again" "press ctrl Return" diagnostics_say_success "" ||
        ide_failed mended "the Diagnostics window does not say \"Compilation Successful.\" after the mended compile"
    ide_shot mended
}
send_typed_line() { type_text "$typed_line"; }
send_error_text() { type_text "$error_text"; }
send_mend_text() { type_text "$mend_text"; }

# Ctrl+S: the scene's code file holds the typed line, project.json stays
# valid JSON.
ide_save() {
    local code=$ide_project/shaders/scenes/Rings.hlsl
    step "Ctrl+S: the scene's code file saved" "press ctrl s" code_file_saved code_file_unsaved || {
        failed "ide: Ctrl+S did not write the typed line into $code"
        return 1
    }
    cp "$code" "$ide_shots/Rings-saved.hlsl"
    # (Whatever the editor indents.)
    tr -d ' \n' < "$code" | grep -qF "$(tr -d ' ' <<< "$error_text$mend_text")" ||
        failed "ide: the saved code does not hold the mended statement \"$error_text${mend_text% }\" (see ide/Rings-saved.hlsl)"
    jq empty "$ide_project/project.json" 2> "$ide_shots/project-json.txt" ||
        failed "ide: the saved project.json is not valid JSON: $(head -n 1 "$ide_shots/project-json.txt")"
    cp "$ide_project/project.json" "$ide_shots/project-saved.json"
}
code_file_saved() { grep -qF "$typed_statement" "$ide_project/shaders/scenes/Rings.hlsl"; }
code_file_unsaved() { ! code_file_saved; }

# The Post FX mode with Flash (no effects of its own) as the source scene
# and the Vignette preset added as a draft and compiled: the preview shows
# the scene darkened at its corners, no longer the scene alone.
ide_postfx() {
    step "Alt+E: the Post FX mode" "press alt e" postfx_mode_shown tabs_unchanged ||
        { ide_failed postfx "Alt+E did not switch to the Post FX mode"; return 1; }
    step "the source scene list" "click ${fx_source_combo[*]}" screen_changed screen_unchanged ||
        { ide_failed postfx-source "the source scene list did not open"; return 1; }
    step "Flash as the source scene" "click ${fx_source_flash[*]}" postfx_preview_changed "" ||
        { ide_failed postfx-source "choosing Flash as the source scene showed nothing in the preview"; return 1; }
    step "the preview settled" ":" postfx_preview_settled "" || true
    ide_shot postfx-scene
    keep_raw postfx-scene
    step "the Vignette preset" "click ${fx_vignette_preset[*]}" true "" || true
    step "Add Preset: a draft" "click ${fx_add_preset[*]}" screen_changed "" ||
        { ide_failed postfx-draft "Add Preset added no draft"; return 1; }
    step "Compile: the post-processed picture" compile_draft postfx_differs_from_scene "" ||
        ide_failed postfx-compiled "the preview after compiling the draft is the source scene alone ($(changed_pixels postfx-scene "$postfx_preview") pixels differ)"
    ide_shot postfx-compiled
}
screen_changed() { ! screen_unchanged; }
compile_draft() {
    click "${fx_compile[@]}"
    xdotool mousemove "$centre_x" 700  # away from the button and its tooltip
}
postfx_preview_settled() {
    keep_raw settle
    wait_frames "$(frames)" 3 "$step_limit" || return 1
    capture || true
    [ "$(changed_pixels settle "$postfx_preview")" -lt 100 ]
}
postfx_differs_from_scene() { [ "$(changed_pixels postfx-scene "$postfx_preview")" -ge 2000 ]; }

# File > Export Runtime Package...: Wine's save dialog, answered with a path
# in an empty folder (relative to the example's), then the IDE's "Export
# Complete" box.
ide_export() {
    local answer
    rm -rf "$export_folder"
    mkdir -p "$export_folder"
    expected_windows="^($ide_title.*|Save As|Export Complete)\$"
    open_menu_item "File" file_menu "Export Runtime Package..." export_item || return 1
    local started
    started=$(milliseconds)
    if ! answer=$(wait_window '^Save As$' "$step_limit" "$ide"); then
        ide_missing "the save dialog of Export Runtime Package" "$answer" export-dialog
        return 1
    fi
    say_waited "the Save As dialog" "$started"
    xdotool windowfocus "$answer" 2> /dev/null || true
    type_text "$export_typed"
    xdotool key Return
    started=$(milliseconds)
    if ! answer=$(wait_window '^Export Complete$' "$step_limit" "$ide"); then
        ide_missing "the Export Complete box" "$answer" export-complete
        return 1
    fi
    say_waited "the path typed: the Export Complete box" "$started"
    ide_shot export-complete
    # Return presses the box's OK button; sent again while the box stays.
    started=$(milliseconds)
    while xdotool search --onlyvisible --name '^Export Complete$' > /dev/null 2>&1; do
        if [ $(( $(milliseconds) - started )) -ge $((step_limit * 1000)) ]; then
            ide_failed export-complete "Return did not close the Export Complete box within $step_limit s"
            return 1
        fi
        xdotool windowactivate "$answer" 2> /dev/null || xdotool windowfocus "$answer" 2> /dev/null || true
        xdotool key Return
        wait_frames "$(frames)" 2 3 || true
    done
    say_waited "Return: the box closed" "$started"
    expected_windows="^($ide_title.*)\$"
    local file
    for file in Pulse.exe Pulse.json; do
        [ -f "$export_folder/$file" ] || failed "ide: the export wrote no $file"
    done
    ls "$export_folder"/assets/shaders/*.cso > /dev/null 2>&1 || failed "ide: the export wrote no shader blobs"
}

# Opens a menu by a click on its name and clicks one of its items (arrays
# of x and y, by name).
open_menu_item() {  # <menu's name> <menu> <item's name> <item>
    local -n menu=$2 item=$4
    capture || true
    keep_raw menu-before
    menu_area=$(menu_row "${menu[0]}")
    step "a click on $1: its menu" "click_at $2" menu_opened menu_unchanged ||
        { ide_failed "menu-$2" "a click on $1 opened no menu"; return 1; }
    say "  a click on $3"
    click "${item[@]}"
}

# --- the windows of the menus -------------------------------------------------------------------------

# Where the IDE holds still while nothing is open: left of the Post FX
# preview and the menu bar's frame counter.
settle_area=1000x720+0+0

# The screen holds still: the last screenshot and one taken two frames
# later agree on $settle_area (a blinking text cursor aside).
screen_settled() {
    keep_raw settle
    wait_frames "$(frames)" 2 "$step_limit" || return 1
    capture || true
    [ "$(changed_pixels settle "$settle_area")" -lt 100 ]
}

# The window of the step at hand: the settled screen before its menu
# opened (a kept screenshot's name); its menu (arrays of x and y, by name:
# the menu's name, the group whose sub-menu holds the item or "", the item);
# the area it covers; and its mark, a band that only the window draws in
# one colour (its title bar, or a button where the title bar lies above the
# display), with the tolerance by which the mark differs from what it
# covers.
window_before=""
window_menu=""
window_group=""
window_item=""
submenu_area=""
window_area=""
window_mark=""
window_mark_tolerance=24

# The mark shows: its band is of one colour, and differs from the screen
# before the menu opened almost everywhere. The closing of another window
# or of a menu cannot draw it.
window_mark_shown() {
    local size=${window_mark%%+*}
    local area=$(( ${size%x*} * ${size#*x} ))
    [ "$(pixels uneven "$raw" "$window_mark" 8 2> /dev/null || echo "$area")" -le $((area / 50)) ] &&
        [ "$(changed_pixels "$window_before" "$window_mark" "$window_mark_tolerance")" -ge $((area * 9 / 10)) ]
}
window_shown() { window_mark_shown && [ "$(changed_pixels "$window_before" "$window_area")" -ge 20000 ]; }
window_not_shown() { ! window_mark_shown; }
# Closed: the mark is gone and the screen holds still.
window_gone() { ! window_mark_shown && screen_settled; }
window_menu_open() { [ "$(changed_pixels "$window_before" "$menu_area" 8)" -ge 300 ]; }
window_submenu_open() { [ "$(changed_pixels "$window_before" "$submenu_area" 8)" -ge 300 ]; }

# Takes screenshots until <check> succeeds, while the program draws at most
# <n> frames (and $step_limit s); fails otherwise.
shows_within() {  # <n> <check>
    local start limit
    start=$(frames)
    limit=$(( $(milliseconds) + step_limit * 1000 ))
    while :; do
        capture || true
        ! $2 || return 0
        [ $(( $(frames) - start )) -lt "$1" ] && [ "$(milliseconds)" -lt "$limit" ] && still_running || return 1
        sleep 0.05
    done
}

# Clicks the window's item: its menu is opened first unless it shows, and
# its group hovered until the sub-menu shows (a click sent before them
# would miss the item).
send_window_item() {
    local -n header=$window_menu item=$window_item
    capture || true
    if ! window_menu_open; then
        click "${header[@]}"
        shows_within 20 window_menu_open || return 0
    fi
    if [ -n "$window_group" ]; then
        local -n group=$window_group
        xdotool mousemove "${group[@]}"
        shows_within 20 window_submenu_open || return 0
    fi
    click "${item[@]}"
}

# Opens <what> from a menu and requires it on screen: once the screen holds
# still, a click on the menu's name opens the menu, a click on the item (the
# group hovered first, when given) shows the window's mark and changes
# <area>; the item is clicked again while the mark does not show.
ide_window() {  # <label> <what> <menu> <item> <area> <mark> [<group>]
    local label=$1 what=$2
    step "before $what: the screen holds still" ":" screen_settled "" ||
        { ide_failed "$label" "the screen did not hold still before $what was opened"; return 1; }
    keep_raw "window-$label"
    window_before=window-$label
    window_menu=$3
    window_item=$4
    window_area=$5
    window_mark=$6
    window_group=${7:-}
    local -n header=$3
    menu_area=$(menu_row "${header[0]}")
    if [ -n "$window_group" ]; then
        local -n item=$4
        submenu_area=$(menu_row "${item[0]}")
    fi
    step "a click on the menu for $what" "click_at $3" menu_opened menu_unchanged ||
        { ide_failed "$label" "the menu for $what did not open"; return 1; }
    step "$what on screen" send_window_item window_shown window_not_shown ||
        { ide_failed "$label" "$what did not show"; return 1; }
    ide_shot "$label"
}
click_at() { local -n at=$1; click "${at[@]}"; }

# Closes the window last opened with a click at <x> <y> (sent again while
# its mark shows) and requires it gone.
ide_close_window() {  # <label> <what> <x> <y>
    step "$2 closed" "click $3 $4" window_gone window_mark_shown ||
        ide_failed "$1-closed" "$2 did not close"
}

# The windows opened from the menus: About, the theme editor, a tutorial
# (each closed again), and Build Settings, whose close button lies above
# this small display (it stays open); a switch of the theme changes the
# frame's colours, even of a bare panel no menu reaches.
ide_windows() {
    ide_window about "the About window" help_menu about_item 400x400+440+160 "$about_mark" &&
        ide_close_window about "the About window" "${about_close[@]}"
    ide_window theme-editor "the theme editor" theme_menu edit_theme_item 700x500+280+100 "$theme_editor_mark" &&
        ide_close_window theme-editor "the theme editor" "${theme_editor_close[@]}"
    ide_window tutorial "a tutorial" tuts_menu tutorial_page_item 800x500+250+120 "$tutorial_mark" \
        tutorial_group_item && ide_close_window tutorial "the tutorial" "${tutorial_close[@]}"
    # (The two themes' panels are close in colour.)
    window_mark_tolerance=8 ide_window theme-switch "the second theme's colours" theme_menu second_theme_item \
        300x600+0+60 "$theme_switch_mark"
    ide_window build-settings "the Build Settings window" file_menu build_settings_item 900x500+180+100 \
        "$build_settings_mark"
    ide_check_boxes windows || true
}

# The whole first start.
ide_first_start() {
    rm -rf "$latin_greek/ide" "$cjk/ide"
    mkdir -p "$ide_project"
    cp -r "$files/." "$ide_project/"
    rm -f "$ide_project/QuorvalinPlayer.exe"
    local settings
    settings=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Quorvalin/ui_settings.json' 2> /dev/null |
        head -n 1)
    [ -z "$settings" ] || rm -f "$settings"

    ide_start 1 || return 0
    ide_shot start-1
    ide_check_interface_font
    local before
    before=$(count_pixels 1280x720+0+0 "$rings_test")
    ide_measure_empty
    ide_open_example || return 0
    ide_modes "$before" || return 0
    ide_check_fps
    ide_check_icons
    ide_file_menu || true
    ide_playing || true
    if ide_edit; then
        ide_save || true
    fi
    ide_postfx || true
    ide_export || true
    ide_music || true
    step "Alt+E: the Post FX mode again" "press alt e" postfx_mode_shown tabs_unchanged ||
        ide_failed music "Alt+E did not bring back the Post FX mode after the music"
    ide_windows || true
    ide_close 1

    settings=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Quorvalin/ui_settings.json' 2> /dev/null |
        head -n 1)
    if [ -z "$settings" ] || ! grep -q '"theme"' "$settings"; then
        failed "ide: no settings written (ui_settings.json under the Wine user's AppData\\Roaming\\Quorvalin)"
    else
        cp "$settings" "$ide_shots/"
    fi
    find "$WINEPREFIX/drive_c/users" -name quorvalin_log.txt -exec cp {} "$ide_shots/" \; 2> /dev/null || true
}

# The second start: the saved example opens and its first scene shows the
# typed line's colours.
ide_second_start() {
    ide_start 2 || return 0
    ide_open_example || return 0
    step "Alt+W: the Scene mode" "press alt w" scene_mode_shown tabs_unchanged || true
    step "the saved scene's colours in the preview" ":" typed_picture_shown "" ||
        ide_failed reopened "the reopened example's first scene does not show the saved line's colours"
    ide_shot reopened
    ide_close 2
}

ide_checks() {
    mkdir -p "$ide_shots"
    ide_first_start
    ide_abandon
    ide_second_start
    ide_abandon
}
