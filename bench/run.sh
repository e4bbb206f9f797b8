#!/usr/bin/env bash
# Runs the INI reading benchmarks, then the frame benchmarks, and measures the program's memory and idle CPU
# on virtual desktops of three sizes, each on its own Xvfb with openbox.
set -euo pipefail
build=${1:-build}
app="$build/app"
sizes=("1920x1080" "3840x2160" "7680x4320")

free_display() {
    local n=150
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo ":$n"
}

start_x() {
    DISPLAY_NUM=$(free_display)
    Xvfb "$DISPLAY_NUM" -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do DISPLAY="$DISPLAY_NUM" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY="$DISPLAY_NUM" openbox --sm-disable >/dev/null 2>&1 &
    WM_PID=$!
    sleep 0.5
    DISPLAY="$DISPLAY_NUM" xsetroot -solid '#336699'
}

stop_x() {
    kill "$WM_PID" "$XVFB_PID" 2>/dev/null || true
    wait "$WM_PID" "$XVFB_PID" 2>/dev/null || true
}

# Peak memory (VmHWM) after start and a burst of frames, and CPU used while untouched, per quality. With
# "long", the slides start at full length at 45 degrees and turn a degree at a time under Shift+comma keys, as
# while they are dragged. Prints "peak_kb idle_cpu_percent".
measure_program() {
    local quality=$1 long=${2:-} scratch
    scratch=$(mktemp -d)
    cp -r "$app"/. "$scratch"/
    printf '[Options]\r\nFirstTime=0\r\nX=400\r\nY=300\r\nQuality=%s\r\n' "$quality" >> "$scratch/Tarvel.ini"
    [ -n "$long" ] && printf 'AngleA=-45\r\nAngleB=-135\r\nMeasurementA=100000\r\nMeasurementB=100000\r\n' \
        >> "$scratch/Tarvel.ini"
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" DISPLAY="$DISPLAY_NUM" "$scratch/tarvel" >/dev/null 2>&1 &
    local pid=$!
    sleep 1.5
    # Focus changes make frames: the veil comes and goes.
    for _ in 1 2 3; do
        DISPLAY="$DISPLAY_NUM" xdotool mousemove 5 5 click 1 >/dev/null 2>&1 || true
        sleep 0.2
    done
    if [ -n "$long" ]; then
        DISPLAY="$DISPLAY_NUM" xdotool mousemove 410 310 click 1 >/dev/null 2>&1 || true
        for _ in $(seq 20); do DISPLAY="$DISPLAY_NUM" xdotool key shift+comma >/dev/null 2>&1 || true; done
    fi
    sleep 0.5
    local t0 t1 hz
    hz=$(getconf CLK_TCK)
    t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep 3
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    local hwm
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -rf "$scratch"
    echo "$hwm $(echo "($t1 - $t0) * 100 / ($hz * 3)" | bc -l)"
}

# Hostile skins, each selected: how long until the instrument shows with the default skin standing in, and until
# Tarvel says why (the message box shows, after the instrument), and the peak memory. The first line is the
# floor: a start with no bad skin.
write_hostile_skin() {
    local dir=$1 kind=$2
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
    sleep 0.5
    local hwm
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -rf "$scratch"
    printf 'skin %-8s instrument shown after %5s ms   refusal told after %5s ms   peak memory %4d MB\n' "$kind" \
        "${shown:--}" "${box:--}" $((hwm / 1024))
}

echo "== hostile skins, each selected, on 1920x1080"
start_x 1920x1080
for kind in none tiny mono fifo outside; do measure_hostile_skin "$kind"; done
stop_x

echo "== reading large INI files (parse time; file_MB the file, held_MB what the document holds)"
"$build/bench/ini_bench" 2>/dev/null | grep -E '^(BM_|-|Benchmark)'

# Each aim's figure beside its limit. Machines here are noisy: the frame benchmarks run $repeats times per desktop
# size, ratios are taken within each run, ranges are printed and the median decides.
repeats=${TARVEL_BENCH_REPEATS:-3}
failed=0
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
range() {
    local sorted
    sorted=$(tr ' ' '\n' | grep -v '^$' | sort -g)
    printf '%s-%s' "$(printf '%.3g' "$(echo "$sorted" | head -1)")" "$(printf '%.3g' "$(echo "$sorted" | tail -1)")"
}
# check NAME VALUES LIMIT: prints the range beside the limit; the median must not exceed it.
check() {
    local name=$1 values=$2 limit=$3 med verdict=ok
    med=$(echo "$values" | median)
    if [ "$(echo "$med > $limit" | bc -l)" = 1 ]; then verdict=MISSED; failed=1; fi
    printf '   %-58s %-15s limit %-6s %s\n' "$name" "$(echo "$values" | range)" "$limit" "$verdict"
}
# field BENCH COLUMN FILE: the benchmark's wall (2) or CPU (4) time in ms.
field() { awk -v b="$1" -v c="$2" '{ n = $1; sub(/\/.*/, "", n) } n == b {print $c}' "$3"; }

declare -A start_mem long_mem
summary=$(mktemp)
for size in "${sizes[@]}"; do
    echo "== virtual desktop $size"
    start_x "$size"
    for quality in 1 3; do
        turn_wall="" turn_cpu="" full_wall="" full_cpu="" ratio=""
        drag_wall="" drag_cpu="" loupe_wall="" loupe_cpu="" snap_wall="" snap_cpu="" detector=""
        for run in $(seq "$repeats"); do
            out=$(mktemp)
            TARVEL_BENCH_QUALITY=$quality DISPLAY="$DISPLAY_NUM" "$build/bench/frame_bench" \
                --benchmark_min_time=0.3 2>/dev/null | grep -E '^(BM_|-|Benchmark)' >"$out" || true
            [ "$run" = 1 ] && { echo "-- frame benchmarks, quality $quality"; cat "$out"; }
            tw=$(field BM_Frame_SlideTurning 2 "$out"); tc=$(field BM_Frame_SlideTurning 4 "$out")
            fw=$(field BM_Frame_FullLengthSlides 2 "$out"); fc=$(field BM_Frame_FullLengthSlides 4 "$out")
            drag_wall+=" $(field BM_DragStep 2 "$out")"; drag_cpu+=" $(field BM_DragStep 4 "$out")"
            loupe_wall+=" $(field BM_DragStepWithLoupe 2 "$out")"; loupe_cpu+=" $(field BM_DragStepWithLoupe 4 "$out")"
            snap_wall+=" $(field BM_DragStepSnapping 2 "$out")"; snap_cpu+=" $(field BM_DragStepSnapping 4 "$out")"
            detector+=" $(awk '$1 == "BM_EdgeDetector/200" {print $4}' "$out")"
            rm -f "$out"
            turn_wall+=" $tw"; turn_cpu+=" $tc"; full_wall+=" $fw"; full_cpu+=" $fc"
            ratio+=" $(echo "$fc / $tc" | bc -l)"
        done
        {
            echo "-- $size, quality $quality ($repeats runs)"
            printf '   %-58s %s ms\n' "frame while a slide turns, wall" "$(echo "$turn_wall" | range)"
            printf '   %-58s %s ms\n' "frame while a slide turns, CPU" "$(echo "$turn_cpu" | range)"
            printf '   %-58s %s ms\n' "frame with full-length slides, CPU" "$(echo "$full_cpu" | range)"
            check "full-length / slide-turning frame, Tarvel's CPU (ratio)" "$ratio" 4
            printf '   %-58s %s / %s ms\n' "drag step, wall / CPU" "$(echo "$drag_wall" | range)" \
                "$(echo "$drag_cpu" | range)"
            printf '   %-58s %s / %s ms\n' "the same step with the loupe, wall / CPU" "$(echo "$loupe_wall" | range)" \
                "$(echo "$loupe_cpu" | range)"
            printf '   %-58s %s / %s ms\n' "the same step snapping to an edge (Super held), wall / CPU" \
                "$(echo "$snap_wall" | range)" "$(echo "$snap_cpu" | range)"
            printf '   %-58s %s ms\n' "the edge detector alone, a 200-pixel slide" "$(echo "$detector" | range)"
            case $size in
            3840x2160) check "frame with full-length slides, wall (ms)" "$full_wall" 16 ;;
            7680x4320) check "frame with full-length slides, wall (ms)" "$full_wall" 33 ;;
            *) printf '   %-58s %s ms\n' "frame with full-length slides, wall" "$(echo "$full_wall" | range)" ;;
            esac
        } >>"$summary"
    done
    for quality in 0 1 2 3; do
        read -r hwm idle < <(measure_program "$quality")
        printf '%-10s quality %s   peak memory %6d MB   idle CPU %5.2f %%\n' "$size" "$quality" $((hwm / 1024)) "$idle"
        [ "$quality" = 1 ] && start_mem[$size]=$hwm
        {
            printf -- '-- %s, quality %s\n' "$size" "$quality"
            check "CPU while untouched (%)" "$(printf '%.2f' "$idle")" 0
        } >>"$summary"
    done
    read -r hwm _ < <(measure_program 1 long)
    long_mem[$size]=$hwm
    printf '%-10s quality 1   peak memory %6d MB with full-length slides at 45 degrees turning\n' "$size" $((hwm / 1024))
    stop_x
done

{
    echo "-- memory, quality 1, against 1920x1080"
    for size in "${sizes[@]:1}"; do
        check "peak memory at $size / at 1920x1080, start-up scene" \
            "$(echo "${start_mem[$size]} / ${start_mem[1920x1080]}" | bc -l)" 1.25
        check "peak memory at $size / at 1920x1080, full-length slides" \
            "$(echo "${long_mem[$size]} / ${long_mem[1920x1080]}" | bc -l)" 1.25
    done
} >>"$summary"

echo "== aims: each figure (range over the runs) beside its limit"
cat "$summary"
rm -f "$summary"
if [ "$failed" != 0 ]; then
    echo "make bench: an aim was missed"
    exit 1
fi
echo "make bench: every aim met"
