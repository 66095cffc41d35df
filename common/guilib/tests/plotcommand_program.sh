#!/bin/bash
# The "plot" command in the real program, each data file run in automatic-test mode on an X
# server of its own (cmake/xserver.sh): plots made and named, renamed, their legend and items
# changed, their command files and bitmaps exported; every error stops the data file with its
# text, so the line after it (an export that would leave a file) is never reached.
#   plotcommand_program.sh XSERVER PROGRAM
set -u
xserver=$(realpath "$1")
program=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without a runtime folder Qt makes one in the temporary folder, which would stay.
[ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$work"
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run NAME LINES...: writes NAME.dat and runs it; the status is left in $status.
run() {
    local name=$1
    shift
    rm -f testCommandError.txt
    printf '%s\n' "$@" > "$name.dat"
    timeout 120 "$xserver" "$program" --auto-test call "$name.dat" quit > "$name.out" 2>&1
    status=$?
}

# The good path: named plots, a rename, the legend, an item, the command files.
run good 'plot create "Alpha"' 'plot create "Beta"' 'plot "Beta" rename "Gamma"' \
    'plot "Alpha" legend placement right' 'plot "Alpha" item create axes' \
    'plot "Gamma" export datafile' 'plot "Alpha" export datafile filename "alpha"'
[ "$status" = 0 ] || fail "good: status $status: $(cat testCommandError.txt 2> /dev/null)"
ls ./*_Gamma.dat > /dev/null 2>&1 || fail "good: no default-named file for Gamma"
grep -q '^    placement right' alpha.dat || fail "good: alpha.dat lacks the legend placement"
[ "$(tail -n 1 alpha.dat)" = "plot item create axes active on legend on transparency 0" ] ||
    fail "good: alpha.dat does not end with the item: $(tail -n 1 alpha.dat)"
[ "$(grep -c '^plot ' alpha.dat)" = 11 ] || fail "good: alpha.dat should hold 11 commands"
# The exported file rebuilds the plot: exported again, it is the same file.
run again 'program call "alpha.dat"' 'plot export datafile filename "again"'
[ "$status" = 0 ] || fail "again: status $status: $(cat testCommandError.txt 2> /dev/null)"
cmp -s alpha.dat again.dat || fail "again: the rebuilt plot exports differently"

# The bitmap export: the default name and size, and a given name and size.
# png_size FILE: "width height" from the PNG header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}
run bitmap 'plot create "Alpha"' 'plot item create axes' 'plot export bitmap' \
    'plot export bitmap size 200 120 filename "small"'
[ "$status" = 0 ] || fail "bitmap: status $status: $(cat testCommandError.txt 2> /dev/null)"
default=$(ls ./*_Alpha.png 2> /dev/null | head -n 1)
if [ -z "$default" ]; then
    fail "bitmap: no default-named PNG for Alpha"
else
    [ "$(png_size "$default")" = "1024 768" ] ||
        fail "bitmap: $default is $(png_size "$default"), expected 1024 768"
fi
if [ ! -s small.png ]; then
    fail "bitmap: small.png not written"
else
    [ "$(png_size small.png)" = "200 120" ] || fail "bitmap: small.png is $(png_size small.png)"
fi

# Each error stops the data file: its text, and the line after it not reached.
check_error() {
    local name=$1 text=$2
    shift 2
    rm -f reached.dat
    run "$name" 'plot create "Alpha"' 'plot create "Beta"' "$@" \
        'plot "Alpha" export datafile filename "reached"'
    [ "$status" = 255 ] || fail "$name: status $status"
    grep -qF "$text" testCommandError.txt 2> /dev/null ||
        fail "$name: expected '$text', got: $(cat testCommandError.txt 2> /dev/null)"
    [ ! -e reached.dat ] || fail "$name: the line after the error ran"
}
check_error unknown 'Failed to find plot Nope.' 'plot "Nope" legend placement right'
check_error taken 'A view with name alpha or id 2 already exists!' 'plot "Beta" rename "alpha"'
check_error range 'Value "5" is out of range: expected an integer from 25 to 50.' \
    'plot legend size 5 50'
check_error noitem 'Value "1" is out of range: expected an integer from 1 to 0.' \
    'plot "Beta" item delete 1'
check_error badtype 'Unrecognized keyword "nothing".' 'plot item create nothing'
check_error postscript 'Rendering to postscript is no longer supported.' \
    'plot export postscript landscape'

[ "$failures" = 0 ] && echo "plotcommand_program: all cases passed"
exit $((failures > 0))
