#!/usr/bin/env bash
# Prints the table of tavi's times against Lua 5.4 and CPython 3 on the same programs
# (bench/tavi/programs: one file per workload and language, side by side). The "history" row
# times a script history sampled n times (tavi_history_bench) against n calls of a function.
#
#   bench/tavi/ratios.sh [BUILD_DIR]      (default: build)
#
# Each cell is one process of its own, pinned to one CPU, that calls the workload's function
# TAVI_BENCH_RUNS times and reports the fastest call (CPU time; start-up and compiling are not
# timed). No process runs more than one workload, so none inherits the allocator state that
# another left. The three results of a row must agree, or the row is marked.
#
# Environment: TAVI_BENCH_CPU (the CPU to pin to; default the last one), TAVI_BENCH_RUNS
# (default 5), TAVI_BENCH_LUA (default lua5.4), TAVI_BENCH_PYTHON (default /usr/bin/python3,
# else python3), TAVI_BENCH_ONLY (workload names to run, blank-separated). A missing
# interpreter is skipped with a message.
set -u

here=$(cd "$(dirname "$0")" && pwd)
programs=$here/programs
build=${1:-build}
tavi=$build/bench/tavi_script_bench
runs=${TAVI_BENCH_RUNS:-5}
cpu=${TAVI_BENCH_CPU:-$(($(nproc --all) - 1))}

if [[ ! -x $tavi ]]; then
    echo "$tavi not found: configure with -DKELVOR_BENCH=ON and build tavi_script_bench" >&2
    exit 1
fi

lua=${TAVI_BENCH_LUA:-lua5.4}
if [[ -z ${TAVI_BENCH_PYTHON:-} && -x /usr/bin/python3 ]]; then
    python=/usr/bin/python3
else
    python=${TAVI_BENCH_PYTHON:-python3}
fi
if ! command -v "$lua" >/dev/null; then
    echo "Lua skipped: $lua not found (apt-get install lua5.4, or set TAVI_BENCH_LUA)" >&2
    lua=
fi
if ! command -v "$python" >/dev/null; then
    echo "CPython skipped: $python not found (set TAVI_BENCH_PYTHON)" >&2
    python=
fi

pin=()
if command -v taskset >/dev/null; then
    pin=(taskset -c "$cpu")
else
    echo "taskset not found: the runs are not pinned" >&2
fi

# best COMMAND...: runs the command (a program, N and the number of rounds follow) pinned;
# prints its "SECONDS RESULT", or "- -" when it fails.
best() {
    local t r
    read -r t r < <("${pin[@]}" "$@" "$runs" 2>/dev/null) && [[ -n $t && -n $r ]] || {
        echo "- -"
        return
    }
    echo "$t $r"
}

ratio() { # ratio A B: A / B to three digits, or "-" when either is missing
    [[ $1 == - || $2 == - ]] && { echo -; return; }
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3g", a / b; else print "-" }'
}

same() { # same R1 R2: the results agree as numbers (or one is missing)
    [[ $1 == - || $2 == - ]] && return 0
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 == b + 0) }'
}

# workload program n
rows=(
    "loop loop 10000000"
    "fib fib 27"
    "string string 20000"
    "list list 1000000"
    "list_1e5 list 100000"
    "map map 100000"
    "vcall vcall 1000000"
    "history sample 1000000"
)

echo "Fastest of $runs calls, one process per workload and language, pinned to CPU $cpu;"
echo "CPU seconds."
echo
echo "| workload | n | tavi | Lua | CPython | tavi/Lua | tavi/CPython |"
echo "|---|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
    read -r name program n <<<"$row"
    if [[ -n ${TAVI_BENCH_ONLY:-} && " $TAVI_BENCH_ONLY " != *" $name "* ]]; then
        continue
    fi
    if [[ $name == history ]]; then
        # A script history sampled n times (tavi_history_bench) against n calls of a function.
        if [[ -x $build/bench/tavi_history_bench ]]; then
            read -r tt tr < <(best "$build/bench/tavi_history_bench" "$n")
        else
            echo "history: $build/bench/tavi_history_bench not found (build it)" >&2
            tt=- tr=-
        fi
    else
        read -r tt tr < <(best "$tavi" "$programs/$program.tavi" "$n")
    fi
    lt=- lr=- pt=- pr=-
    [[ -n $lua ]] && read -r lt lr < <(best "$lua" "$programs/harness.lua" "$programs/$program.lua" "$n")
    [[ -n $python ]] && read -r pt pr < <(best "$python" "$programs/harness.py" "$programs/$program.py" "$n")
    note=""
    if ! same "$tr" "$lr" || ! same "$tr" "$pr"; then
        note=" (results differ: $tr, $lr, $pr)"
    fi
    echo "| $name | $n | $tt | $lt | $pt | $(ratio "$tt" "$lt") | $(ratio "$tt" "$pt") |$note"
done
