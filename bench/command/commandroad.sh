#!/usr/bin/env bash
# The command road as a whole process: 10^6 typed lines "model title 'x'" through the engine test
# host (each line a command of its own, as the program hands them over), beside Tcl running
# 10^6 "set t x" when tclsh is installed.
#
#   bench/command/commandroad.sh [BUILD_DIR [BASE_BUILD_DIR]]      (default: build)
#
# Each row is the median wall time of COMMANDROAD_RUNS runs (default 5), the commands in turn;
# with BASE_BUILD_DIR (an older build's tree) its engine host runs too, alternately with the
# other, and a last row gives the median of each pair's ratio of CPU time (user plus system),
# the steadier measure on a machine whose clock swings. COMMANDROAD_CPU names the core to pin
# every run to (taskset), when set;
# COMMANDROAD_LINES (default 1000000) sets the number of lines, COMMANDROAD_DIM (3 or 2) the
# engine.
set -u

build=${1:-build}
base=${2:-}
runs=${COMMANDROAD_RUNS:-5}
lines=${COMMANDROAD_LINES:-1000000}
dim=${COMMANDROAD_DIM:-3}
host=$build/bin/enginehost${dim}d
if [[ $dim == 3 ]]; then
    engine=(--engine zorv3d --major 900 --minor 184 --library libaxkh7b379.so --key axkh7b379)
else
    engine=(--engine zorv2d --major 900 --minor 184 --library libzorv2d900.so --key zorv2d900)
fi
for h in "$host" ${base:+"$base/bin/enginehost${dim}d"}; do
    if [[ ! -x $h ]]; then
        echo "$h not found: build enginehost${dim}d" >&2
        exit 1
    fi
done
pin=()
[[ -n ${COMMANDROAD_CPU:-} ]] && pin=(taskset -c "$COMMANDROAD_CPU")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
yes "model title 'x'" | head -n "$lines" >"$work/road.dat"
yes 'set t x' | head -n "$lines" >"$work/road.tcl"

tcl=
if command -v tclsh >/dev/null; then
    tcl=tclsh
else
    echo "Tcl skipped: tclsh not found" >&2
fi

# seconds COMMAND...: the wall time and the CPU time of one run, or "- -" when the command
# fails.
seconds() {
    local times
    if ! times=$( { TIMEFORMAT='%R %U %S'; time "${pin[@]}" "$@" >/dev/null 2>&1; } 2>&1) ||
        [[ $times != *" "*" "* ]]; then
        echo - -
        return
    fi
    read -r wall user system <<<"$times"
    echo "$wall $(echo "$user + $system" | bc)"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

road=()
older=()
ratios=()
anchor=()
failed=
for ((i = 0; i < runs; ++i)); do
    read -r wall cpu <<<"$(seconds "$host" "${engine[@]}" --no-echo "$work/road.dat")"
    road+=("$wall")
    if [[ -n $base ]]; then
        read -r baseWall baseCpu <<<"$(seconds "$base/bin/enginehost${dim}d" "${engine[@]}" \
            --no-echo "$work/road.dat")"
        older+=("$baseWall")
        if [[ $cpu == - || $baseCpu == - ]]; then
            failed=1
        else
            ratios+=("$(echo "$cpu / $baseCpu" | bc -l)")
        fi
    fi
    if [[ -n $tcl ]]; then
        read -r wall cpu <<<"$(seconds "$tcl" "$work/road.tcl")"
        anchor+=("$wall")
    fi
done

printf '%-40s %10s %14s\n' "$lines lines, median of $runs" "wall s" "M lines/s"
row() {
    local name=$1 t=$2
    if [[ $t == - ]]; then
        printf '%-40s %10s\n' "$name" failed
    else
        printf '%-40s %10.3f %14.3f\n' "$name" "$t" "$(echo "$lines / $t / 1000000" | bc -l)"
    fi
}
row "engine host, \"model title 'x'\"" "$(median "${road[@]}")"
[[ -n $base ]] && row "base engine host (BASE_BUILD_DIR)" "$(median "${older[@]}")"
[[ -n $tcl ]] && row "tclsh, \"set t x\"" "$(median "${anchor[@]}")"
if [[ -n $base ]]; then
    if [[ -n $failed ]]; then
        printf '%-40s %10s\n' "CPU time against the base, per pair" failed
    else
        printf '%-40s %10.3f\n' "CPU time against the base, per pair" "$(median "${ratios[@]}")"
    fi
fi
exit 0
