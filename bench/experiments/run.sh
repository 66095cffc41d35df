#!/usr/bin/env bash
# Runs the two timing experiments of "program -moo" through the engine test host and prints
# their results as the engine writes them:
#   "testaccum 1"                the accumulator's extra cost over plain sums ("Increase = ", %)
#   "lookup-experiment 1000000"  hash map, ordered map and handle table against an array
#                                (time and memory as multiples of the array's)
#
#   bench/experiments/run.sh [BUILD_DIR] [DIM]      (defaults: build, 3)
#
# "testaccum" makes 10,240,000 vectors (about 250 MB) and sums them 200 times: a few minutes.
set -eu

build=${1:-build}
dim=${2:-3}
host=$build/bin/enginehost${dim}d
if [[ ! -x $host ]]; then
    echo "$host not found: build enginehost${dim}d and the engine library first" >&2
    exit 1
fi
if [[ $dim == 3 ]]; then library=libaxkh7b379.so; else library=libzorv2d900.so; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "program -moo lookup-experiment 1000000" "program -moo testaccum 1" >"$work/run.dat"
XDG_CONFIG_HOME=$work "$host" --engine zorv${dim}d --major 900 --minor 184 \
    --library "$library" "$work/run.dat" |
    grep -E "lookup took|^TotRef|^TotAccum|^Increase"
