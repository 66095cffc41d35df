#!/usr/bin/env bash
# The command road as a whole process: 10^6 typed lines "model title 'x'" through the engine test
# host (each line a command of its own, as the program hands them over), beside Tcl running
# 10^6 "set t x" when tclsh is installed.
#
#   bench/command/commandroad.sh [BUILD_DIR]      (default: build)
#
# Each row is the median wall time of COMMANDROAD_RUNS runs (default 5), the commands in turn;
# COMMANDROAD_LINES (default 1000000) sets the number of lines, COMMANDROAD_DIM (3 or 2) the
# engine.
set -u

build=${1:-build}
runs=${COMMANDROAD_RUNS:-5}
lines=${COMMANDROAD_LINES:-1000000}
dim=${COMMANDROAD_DIM:-3}
host=$build/bin/enginehost${dim}d
if [[ $dim == 3 ]]; then
    engine=(--engine zorv3d --major 900 --minor 184 --library libaxkh7b379.so --key axkh7b379)
else
    engine=(--engine zorv2d --major 900 --minor 184 --library libzorv2d900.so --key zorv2d900)
fi
if [[ ! -x $host ]]; then
    echo "$host not found: build enginehost${dim}d" >&2
    exit 1
fi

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

# seconds COMMAND...: the wall time of one run, or "-" when the command fails.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || {
        echo -
        return
    }
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

road=()
anchor=()
for ((i = 0; i < runs; ++i)); do
    road+=("$(seconds "$host" "${engine[@]}" --no-echo "$work/road.dat")")
    [[ -n $tcl ]] && anchor+=("$(seconds "$tcl" "$work/road.tcl")")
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
[[ -n $tcl ]] && row "tclsh, \"set t x\"" "$(median "${anchor[@]}")"
exit 0
