#!/usr/bin/env bash
# Measures each aim once, on virtual desktops of three sizes (each its own Xvfb with openbox), and ends with a
# table: every aim's figure beside its limit, held or MISSED; exits non-zero when one is missed.
#   bench/run.sh [BUILD] [all|latency]    "latency": only the drags, with and without picom, and the 8K settle
#   TARVEL_BENCH_APP=DIR                  the app folder to start (BUILD/app by default); the tools, and the frame
#                                         benchmarks with the program they link, come from BUILD
set -euo pipefail
build=${1:-build}
part=${2:-all}
app=${TARVEL_BENCH_APP:-$build/app}
tools="$build/bench"
case $part in
all | latency) ;;
*) echo "usage: $0 [BUILD] [all|latency]" >&2; exit 2 ;;
esac
for f in "$app/tarvel" "$tools/drag_latency" "$tools/floor_window"; do
    [ -x "$f" ] || { echo "$0: $f is missing; build first" >&2; exit 2; }
done

# The base's corner goes to X, Y; the default skin's pivot lies 151 pixels right of and below it. Slide A starts at
# 30 degrees (clockwise on screen), clear of the angles it sticks to, and is held on its colour bar: short slides
# 300 pixels out, where the bar crosses the slide's body; full-length ones 600 pixels out, as their bodies lie
# beyond the desktop.
base_x=400 base_y=300
pivot="551,451"
angle_a=30
short_press="811,601"
long_press="1071,751"
settle_watch="$base_x,$base_y,303,303" # the read-out turns with the slide

started=()
scratches=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ ${#scratches[@]} -gt 0 ]; then rm -rf "${scratches[@]}"; fi
}
trap cleanup EXIT

# Ends a process this script started, and forgets it: its number may come back as someone else's.
stop() {
    local pid keep=()
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    for pid in "${started[@]}"; do [ "$pid" = "$1" ] || keep+=("$pid"); done
    started=("${keep[@]}")
}

free_display() {
    local n=300
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo ":$n"
}

start_x() {
    DISPLAY_NUM=$(free_display)
    Xvfb "$DISPLAY_NUM" -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    started+=("$XVFB_PID")
    for _ in $(seq 50); do DISPLAY="$DISPLAY_NUM" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY="$DISPLAY_NUM" openbox --sm-disable >/dev/null 2>&1 &
    WM_PID=$!
    started+=("$WM_PID")
    sleep 0.5
    DISPLAY="$DISPLAY_NUM" xsetroot -solid '#336699'
}

stop_x() {
    stop "$WM_PID"
    stop "$XVFB_PID"
}

# Its own defaults, whatever configuration the host keeps: no shadows, no fading.
start_picom() {
    DISPLAY="$DISPLAY_NUM" picom --backend xrender --config /dev/null >/dev/null 2>&1 &
    PICOM_PID=$!
    started+=("$PICOM_PID")
    sleep 1
}

# Tarvel from a copy of the app folder with options appended: QUALITY, LOUPE (0/1), SLIDES (short: the default
# lengths; long: full length). Returns once its instrument shows.
start_tarvel() {
    local quality=$1 loupe=$2 slides=$3 scratch
    scratch=$(mktemp -d)
    scratches+=("$scratch")
    cp -r "$app"/. "$scratch"/
    printf '[Options]\r\nFirstTime=0\r\nHideSplash=1\r\nX=%s\r\nY=%s\r\nQuality=%s\r\nShowLoupe=%s\r\n' \
        "$base_x" "$base_y" "$quality" "$loupe" >>"$scratch/Tarvel.ini"
    printf 'AngleA=%s\r\nAngleB=-60\r\n' "$angle_a" >>"$scratch/Tarvel.ini"
    if [ "$slides" = long ]; then printf 'MeasurementA=100000\r\nMeasurementB=100000\r\n' >>"$scratch/Tarvel.ini"; fi
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" DISPLAY="$DISPLAY_NUM" "$scratch/tarvel" >/dev/null 2>&1 &
    TARVEL_PID=$!
    started+=("$TARVEL_PID")
    for _ in $(seq 500); do
        DISPLAY="$DISPLAY_NUM" xdotool search --all --onlyvisible --pid "$TARVEL_PID" --name '^Tarvel ' \
            >/dev/null 2>&1 && break
        sleep 0.01
    done
    sleep 0.5
}

# start_floor [ARGS]: the floor window, with floor_window's ARGS after the pivot.
start_floor() {
    local out
    out=$(mktemp)
    scratches+=("$out")
    DISPLAY="$DISPLAY_NUM" "$tools/floor_window" --pivot "$pivot" "$@" >"$out" 2>/dev/null &
    FLOOR_PID=$!
    started+=("$FLOOR_PID")
    for _ in $(seq 200); do grep -q ready "$out" && break; sleep 0.01; done
    sleep 0.2
}

# Nothing when the process is gone.
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

# Run time in nanoseconds and times run, over every thread of a process.
cpu_sample() { cat "/proc/$1/task/"*/schedstat 2>/dev/null | awk '{t += $1; n += $3} END {print t + 0, n + 0}'; }

# The CPU a process uses while untouched for 3 seconds, in per cent of one core to two places, and how often it
# wakes, checked against 0 %. The pointer rests on the desktop first.
check_idle() {
    local name=$1 pid=$2 t0 n0 t1 n1
    DISPLAY="$DISPLAY_NUM" xdotool mousemove 5 5 >/dev/null 2>&1 || true
    sleep 1
    read -r t0 n0 < <(cpu_sample "$pid")
    sleep 3
    read -r t1 n1 < <(cpu_sample "$pid")
    if ! grep -qs '^State:[[:space:]]*[^Z]' "/proc/$pid/status"; then
        check "$name" "" 0 "the program had ended"
        return
    fi
    check "$name" "$(printf '%.2f' "$(echo "($t1 - $t0) / 30000000" | bc -l)")" 0 \
        "$(((n1 - n0) / 3)) wake-ups a second"
}

# A part's title, with the seconds since the run began.
section() { printf '== [%3d s] %s\n' "$SECONDS" "$1"; }

# key=value from a line of drag_latency.
value() { tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p"; }

# The aims' table, filled as they are measured.
summary=$(mktemp)
scratches+=("$summary")
failed=0
# check NAME FIGURE LIMIT [DETAIL]: held when the figure does not exceed the limit.
check() {
    local name=$1 figure=$2 limit=$3 detail=${4:-} verdict=held
    if [ -z "$figure" ] || [ "$(echo "$figure > $limit" | bc -l)" = 1 ]; then verdict=MISSED; failed=1; fi
    printf '%-66s %7s %6s  %-6s  %s\n' "$name" "$([ -n "$figure" ] && printf '%.3g' "$figure" || echo -)" "$limit" \
        "$verdict" "$detail" >>"$summary"
}
ratio() { echo "$1 / $2" | bc -l; }
# reference NAME FIGURE [DETAIL]: a figure beside the aims, with no limit of its own.
reference() {
    printf '%-66s %7s %6s  %-6s  %s\n' "$1" "$([ -n "$2" ] && printf '%.3g' "$2" || echo -)" - "" "${3:-}" >>"$summary"
}

# The floor's median and Tarvel's on the running desktop, holding PRESS; Tarvel started with SLIDES, quality Normal
# and no loupe (its window comes beside the held point, and the floor has none). Given the desktop's SIZE, the
# shaped floor's too, alone on the desktop as the others are.
drag_pair() {
    local slides=$1 press=$2 floor_line tarvel_line
    start_floor
    floor_line=$(DISPLAY="$DISPLAY_NUM" "$tools/drag_latency" --pivot "$pivot" --press "$press") || true
    stop "$FLOOR_PID"
    SHAPED_LINE="" SHAPED_MS=""
    if [ -n "${3:-}" ]; then shaped_floor "$3" "$slides" "$press"; fi
    start_tarvel 1 0 "$slides"
    tarvel_line=$(DISPLAY="$DISPLAY_NUM" "$tools/drag_latency" --pivot "$pivot" --press "$press") || true
    printf '   floor:  %s\n   Tarvel: %s\n' "$floor_line" "$tarvel_line"
    if [ -n "$SHAPED_LINE" ]; then printf '   shaped floor: %s\n' "$SHAPED_LINE"; fi
    FLOOR_MS=$(value median_ms "$floor_line") TARVEL_MS=$(value median_ms "$tarvel_line")
    DRAG_DETAIL="Tarvel $TARVEL_MS ms (p95 $(value p95_ms "$tarvel_line"), $(value timeouts "$tarvel_line")"
    DRAG_DETAIL+=" timeouts, $(value presses "$tarvel_line") presses),"
    DRAG_DETAIL+=" floor $FLOOR_MS ms ($(value timeouts "$floor_line") timeouts)"
}

# The shaped floor's median on the running desktop of SIZE, holding PRESS: a window that only follows the pointer
# with an outline like the instrument's, its slides as long as SLIDES are (full-length: the desktop's diagonal).
shaped_floor() {
    local size=$1 slides=$2 press=$3 length="" line
    if [ "$slides" = long ]; then
        length=$(awk -v s="$size" 'BEGIN {split(s, d, "x"); printf "%d", sqrt(d[1] ^ 2 + d[2] ^ 2)}')
    fi
    start_floor --shaped --toward "$press" ${length:+--length "$length"}
    line=$(DISPLAY="$DISPLAY_NUM" "$tools/drag_latency" --pivot "$pivot" --press "$press") || true
    stop "$FLOOR_PID"
    SHAPED_LINE=$line SHAPED_MS=$(value median_ms "$line")
}

# Drag latency at SIZE against the floor, without a compositor (limit 3) and with picom (limit 2); the idle CPU
# of the first Tarvel after its drag. Without a compositor, beside them, the shaped floor: what following the
# outline alone costs the X server.
measure_drags() {
    local size=$1 slides=$2 press=$3 what
    what=$([ "$slides" = long ] && echo "full-length slides" || echo "short slides")
    section "drag latency, $size, $what"
    drag_pair "$slides" "$press" "$size"
    check "drag latency, $size, $what: Tarvel / floor" "$(ratio "$TARVEL_MS" "$FLOOR_MS")" 3 "$DRAG_DETAIL"
    reference "   the shaped floor / floor" "$([ -n "$SHAPED_MS" ] && ratio "$SHAPED_MS" "$FLOOR_MS")" \
        "shaped floor $SHAPED_MS ms: an outline like Tarvel's followed, nothing drawn but one fill"
    reference "   Tarvel / the shaped floor" "$([ -n "$SHAPED_MS" ] && ratio "$TARVEL_MS" "$SHAPED_MS")"
    if [ "$part" = all ]; then
        check_idle "idle CPU after a drag, $size, $what (%)" "$TARVEL_PID"
    fi
    stop "$TARVEL_PID"
    section "drag latency, $size, $what, picom running"
    start_picom
    drag_pair "$slides" "$press"
    check "drag latency, $size, $what, picom: Tarvel / floor" "$(ratio "$TARVEL_MS" "$FLOOR_MS")" 2 "$DRAG_DETAIL"
    stop "$TARVEL_PID"
    stop "$PICOM_PID"
}

# How long the screen goes on changing after the last of a burst of moves (one every 8 ms), full-length slides.
measure_settle() {
    local size=$1 line
    section "settle after a burst of moves, $size, full-length slides"
    start_tarvel 1 0 long
    line=$(DISPLAY="$DISPLAY_NUM" "$tools/drag_latency" --pivot "$pivot" --press "$long_press" --settle 9 \
        --watch "$settle_watch") || true
    echo "   Tarvel: $line"
    check "settled after the last move, $size, full-length slides (ms)" "$(value median_ms "$line")" 32 \
        "max $(value max_ms "$line") ms, $(value unsettled "$line") never settled"
    if [ "$part" = all ]; then
        check_idle "idle CPU after a drag, $size, full-length slides (%)" "$TARVEL_PID"
    fi
    stop "$TARVEL_PID"
}

# The instrument window's title: it carries the reading.
title() {
    local id
    for id in $(DISPLAY="$DISPLAY_NUM" xdotool search --all --onlyvisible --pid "$TARVEL_PID" --name '^Tarvel ' \
        2>/dev/null); do DISPLAY="$DISPLAY_NUM" xdotool getwindowname "$id"; done
}

# A real drag of slide A with xdotool: pressed on its colour bar, 80 moves of 2 pixels along its circle, 40 back,
# up. The reading in the title tells whether it took hold; a press a program just started did not see is made
# again. Sets DRAGGED to the presses it took, empty when none took hold.
xdotool_drag() {
    local args before try
    args=(mousemove "${long_press%,*}" "${long_press#*,}" sleep 0.05 mousedown 1)
    while read -r x y; do args+=(mousemove "$x" "$y" sleep 0.01); done < <(
        awk -v p="$pivot" -v q="$long_press" 'BEGIN {
            split(p, c, ","); split(q, s, ",")
            r = sqrt((s[1] - c[1]) ^ 2 + (s[2] - c[2]) ^ 2); a0 = atan2(s[2] - c[2], s[1] - c[1])
            for (k = 1; k <= 120; k++) {
                a = a0 + (k <= 80 ? k : 160 - k) * 2 / r
                printf "%d %d\n", c[1] + r * cos(a) + 0.5, c[2] + r * sin(a) + 0.5
            }
        }')
    args+=(mouseup 1)
    before=$(title)
    DRAGGED=""
    for try in 1 2 3 4 5; do
        DISPLAY="$DISPLAY_NUM" xdotool "${args[@]}" >/dev/null 2>&1 || true
        sleep 0.3
        if [ "$(title)" != "$before" ]; then DRAGGED=$try; return; fi
    done
}

# Peak memory with full-length slides, High with Smooth Edges and the loupe: at start, and after a drag. Then the
# CPU untouched. Sets START_KB and DRAG_KB.
measure_drag_memory() {
    section "$1, full-length slides, High with Smooth Edges, loupe: peak memory"
    start_tarvel 3 1 long
    START_KB=$(peak_kb "$TARVEL_PID")
    xdotool_drag
    sleep 1
    DRAG_KB=$(peak_kb "$TARVEL_PID")
    # A drag that never took hold measured nothing.
    [ -n "$DRAGGED" ] || DRAG_KB=""
    check_idle "idle CPU after a drag, $1, smooth edges, loupe (%)" "$TARVEL_PID"
    stop "$TARVEL_PID"
    local after="no drag took hold"
    [ -z "$DRAG_KB" ] || after="$((DRAG_KB / 1024)) MB after a drag ($DRAGGED presses)"
    printf '   %d MB at start, %s\n' $((START_KB / 1024)) "$after"
}

# field BENCH COLUMN FILE: each repetition's wall (2) or CPU (4) time in ms, in order.
field() { awk -v b="$1" -v c="$2" 'index($1, b "/") == 1 && $1 !~ /_(mean|median|stddev|cv)$/ {print $c}' "$3"; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# The turning and the full-length frame, five repetitions each, per quality: the full-length frame's wall time
# against WALL_LIMIT, and at 8K its CPU against the turning frame's.
measure_frames() {
    local size=$1 wall_limit=$2 quality out ratios
    for quality in 1 3; do
        section "frames, $size, quality $quality"
        out=$(mktemp)
        scratches+=("$out")
        TARVEL_BENCH_QUALITY=$quality DISPLAY="$DISPLAY_NUM" "$tools/frame_bench" \
            --benchmark_filter='^BM_Frame_(SlideTurning|FullLengthSlides)/' --benchmark_repetitions=5 \
            --benchmark_min_time=0.3 2>/dev/null | grep -E '^BM_' >"$out" || true
        grep -v -E '_(mean|stddev|cv) ' "$out" | sed 's/^/   /'
        check "full-length frame, $size, quality $quality, wall (ms)" \
            "$(field BM_Frame_FullLengthSlides 2 "$out" | median)" "$wall_limit"
        if [ "$size" = 7680x4320 ]; then
            ratios=$(paste <(field BM_Frame_FullLengthSlides 4 "$out") <(field BM_Frame_SlideTurning 4 "$out") |
                awk '$2 > 0 {print $1 / $2}' | median)
            check "full-length / turning frame, $size, quality $quality, CPU" "$ratios" 3
        fi
    done
}

# Hostile skins, each selected: how long until the instrument shows with the default skin standing in, and until
# Tarvel says why (the message box shows, after the instrument), and the peak memory. The first line is the
# floor: a start with no bad skin.
write_hostile_skin() {
    local dir=$1 kind=$2 section key
    mkdir -p "$dir"
    case $kind in
    tiny) # a 58-byte 1 x 1 picture whose 24 buttons ask for 64 M pixels in each of three looks
        printf '\x42\x4d\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0%b' \
            '\0\0\0\0\x04\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\0\0\xff\0' >"$dir/skin.bmp"
        printf '[General]\r\nName=Tiny\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.bmp\r\n' >"$dir/skin.ini"
        for section in "" HorizontalControlsDown HorizontalControlsOver; do
            [ -n "$section" ] && printf '[%s]\r\n' "$section" >>"$dir/skin.ini"
            for key in Close ColorSlideA ColorSlideB Menu FlipA FlipMinusA AngleA AngleMinusA LeftA RightA InA OutA \
                FlipB FlipMinusB AngleB AngleMinusB LeftB RightB InB OutB MoveLeft MoveUp MoveRight MoveDown; do
                printf '%sRect=-8000,-8000,8001,8001\r\n' "$key" >>"$dir/skin.ini"
            done
        done ;;
    mono) # an 8 MB 1-bit picture of 8192 x 8192
        { printf '\x42\x4d\x3e\0\x80\0\0\0\0\0\x3e\0\0\0\x28\0\0\0\0\x20\0\0\0\x20\0\0\x01\0\x01\0'
          printf '\0\0\0\0\0\0\x80\0\x13\x0b\0\0\x13\x0b\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0'
          head -c 8388608 /dev/zero | tr '\0' 'U'; } >"$dir/skin.bmp"
        printf '[General]\r\nName=Mono\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.bmp\r\n' >"$dir/skin.ini" ;;
    fifo) # a picture that is a FIFO nobody writes to
        mkfifo "$dir/skin.bmp"
        printf '[General]\r\nName=Fifo\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=skin.bmp\r\n' >"$dir/skin.ini" ;;
    outside) # a picture outside the skin's folder
        printf '[General]\r\nName=Outside\r\nTarvelVersion=1\r\n[Horizontal]\r\nImage=../../../elsewhere/x.bmp\r\n' \
            >"$dir/skin.ini" ;;
    esac
}

is_message_box() {
    DISPLAY="$DISPLAY_NUM" xwininfo -id "$1" 2>/dev/null | grep -q IsViewable &&
        DISPLAY="$DISPLAY_NUM" xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG
}

measure_hostile_skin() {
    local kind=$1 scratch pid start box="" shown="" id
    scratch=$(mktemp -d)
    scratches+=("$scratch")
    cp -r "$app"/. "$scratch"/
    local selected="$scratch/default/default.ini"
    if [ "$kind" != none ]; then
        write_hostile_skin "$scratch/skins/$kind" "$kind"
        selected="$scratch/skins/$kind/skin.ini"
    fi
    printf '[Options]\r\nFirstTime=0\r\nskinPath=%s\r\n' "$selected" >>"$scratch/Tarvel.ini"
    start=$(date +%s%N)
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" DISPLAY="$DISPLAY_NUM" "$scratch/tarvel" >/dev/null 2>&1 &
    pid=$!
    started+=("$pid")
    for _ in $(seq 1000); do
        for id in $(DISPLAY="$DISPLAY_NUM" xdotool search --all --pid "$pid" --name '^Tarvel$' 2>/dev/null); do
            if [ -z "$box" ] && is_message_box "$id"; then
                box=$((($(date +%s%N) - start) / 1000000))
                DISPLAY="$DISPLAY_NUM" wmctrl -i -c "$(printf '0x%x' "$id")"
            fi
        done
        if [ -z "$shown" ] &&
            DISPLAY="$DISPLAY_NUM" xdotool search --all --onlyvisible --pid "$pid" --name '^Tarvel ' >/dev/null 2>&1; then
            shown=$((($(date +%s%N) - start) / 1000000))
        fi
        # The refusal is told once the instrument is on screen.
        if [ -n "$shown" ] && { [ -n "$box" ] || [ "$kind" = none ]; }; then break; fi
        sleep 0.01
    done
    sleep 0.3
    local hwm
    hwm=$(peak_kb "$pid")
    stop "$pid"
    printf '   skin %-8s instrument shown after %5s ms   refusal told after %5s ms   peak memory %4d MB\n' "$kind" \
        "${shown:--}" "${box:--}" $((hwm / 1024))
}

if [ "$part" = all ]; then
    section "reading large INI files (parse time; file_MB the file, held_MB what the document holds)"
    "$tools/ini_bench" 2>/dev/null | grep -E '^BM_' | sed 's/^/   /'
fi

start_x 1920x1080
if [ "$part" = all ]; then
    section "hostile skins, each selected, on 1920x1080"
    for kind in none tiny mono fifo outside; do measure_hostile_skin "$kind"; done
    measure_drag_memory 1920x1080
    small_start=$START_KB small_drag=$DRAG_KB
fi
measure_drags 1920x1080 short "$short_press"
stop_x

start_x 3840x2160
if [ "$part" = all ]; then measure_frames 3840x2160 16; fi
measure_drags 3840x2160 long "$long_press"
stop_x

start_x 7680x4320
measure_settle 7680x4320
if [ "$part" = all ]; then
    measure_frames 7680x4320 33
    measure_drag_memory 7680x4320
    check "peak memory at start, 7680x4320 / 1920x1080, smooth edges" "$(ratio "$START_KB" "$small_start")" \
        1.25 "$((START_KB / 1024)) / $((small_start / 1024)) MB"
    drag_ratio=""
    if [ -n "$DRAG_KB" ] && [ -n "$small_drag" ]; then drag_ratio=$(ratio "$DRAG_KB" "$small_drag"); fi
    check "peak memory dragging, 7680x4320 / 1920x1080, smooth edges, loupe" "$drag_ratio" 1.25 \
        "${DRAG_KB:+$((DRAG_KB / 1024))} / ${small_drag:+$((small_drag / 1024))} MB"
fi
stop_x

echo
printf '%-66s %7s %6s  %-6s  %s\n' aim figure limit "" ""
cat "$summary"
if [ "$failed" != 0 ]; then
    echo "bench: an aim was missed"
    exit 1
fi
echo "bench: every aim met"
