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

# Peak memory (VmHWM) after start and a burst of frames, and CPU used while untouched, per quality.
measure_program() {
    local size=$1 quality=$2 scratch
    scratch=$(mktemp -d)
    cp -r "$app"/. "$scratch"/
    printf '[Options]\r\nFirstTime=0\r\nX=400\r\nY=300\r\nQuality=%s\r\n' "$quality" >> "$scratch/Tarvel.ini"
    HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" DISPLAY="$DISPLAY_NUM" "$scratch/tarvel" >/dev/null 2>&1 &
    local pid=$!
    sleep 1.5
    # Focus changes make frames: the veil comes and goes.
    for _ in 1 2 3; do
        DISPLAY="$DISPLAY_NUM" xdotool mousemove 5 5 click 1 >/dev/null 2>&1 || true
        sleep 0.2
    done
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
    printf '%-10s quality %s   peak memory %6d MB   idle CPU %5.2f %%\n' "$size" "$quality" $((hwm / 1024)) \
        "$(echo "($t1 - $t0) * 100 / ($hz * 3)" | bc -l)"
}

echo "== reading large INI files (parse time; file_MB the file, held_MB what the document holds)"
"$build/bench/ini_bench" 2>/dev/null | grep -E '^(BM_|-|Benchmark)'

for size in "${sizes[@]}"; do
    echo "== virtual desktop $size"
    start_x "$size"
    for quality in 1 3; do
        echo "-- frame benchmarks, quality $quality"
        TARVEL_BENCH_QUALITY=$quality DISPLAY="$DISPLAY_NUM" "$build/bench/frame_bench" \
            --benchmark_min_time=0.3 2>/dev/null | grep -E '^(BM_|-|Benchmark)'
    done
    for quality in 0 1 2 3; do measure_program "$size" "$quality"; done
    stop_x
done
