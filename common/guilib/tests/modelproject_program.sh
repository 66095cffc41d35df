#!/bin/bash
# The Model page's record in the real program's project file, data files run in automatic-test
# mode on an X server of its own (cmake/xserver.sh) with the demo model type: a project whose
# layout puts the Model pane in the focus tile opens with the pane there (no Model page before)
# and, saved again, holds the page's record in "Panes" (its view with the plot items, then the
# working set) and the pane's tile key in the layout; a project without the record opens as
# before and makes no Model page.
#   modelproject_program.sh XSERVER PROGRAM DEMO_LIBRARY
set -u
xserver=$(realpath "$1")
program=$(realpath "$2")
export KELVOR_MODEL_DEMO=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without a runtime folder Qt makes one in the temporary folder, which would stay.
[ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$work"
cd "$work" || exit 1
export HOME="$work"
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

# The text between the line "  Panes {" and the end of the project body.
panes() { sed -n '/^  Panes {/,/^}/p' "$1"; }

run plain 'project save "plain.prj"'
[ "$status" = 0 ] || fail "plain: status $status: $(cat testCommandError.txt 2> /dev/null)"
panes plain.prj | grep -q '^    Model {' && fail "plain: a Model record without a Model page"

# The same project with its one tile given to the Model pane, which also has the focus; the
# file's integrity check (CRC-32C of the bytes before its value) written again.
python3 - plain.prj model.prj <<'PY'
import sys
def crc32c(data):
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
        table.append(c)
    crc = 0xFFFFFFFF
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc ^ 0xFFFFFFFF
text = open(sys.argv[1], 'rb').read()
text = text.replace(b'Child1 QString "Placeholder #1 dock"', b'Child1 QString "Model_Model"')
text = text.replace(b'Focus QString "Placeholder #1 dock"', b'Focus QString "Model_Model"')
end = text.rindex(b'Integrity UInt32') + len(b'Integrity UInt32')
open(sys.argv[2], 'wb').write(text[:end] + b' %d\n' % crc32c(text[:end]))
PY
grep -q 'Focus QString "Model_Model"' model.prj || fail "model: the layout could not be given to the pane"

run model 'project restore "model.prj"' 'project save "again.prj"'
[ "$status" = 0 ] || fail "model: status $status: $(cat testCommandError.txt 2> /dev/null)"
grep -q 'Focus QString "Model_Model"' again.prj || fail "model: the focus tile is not the Model pane's"
grep -q 'Child1 QString "Model_Model"' again.prj || fail "model: the layout lost the Model pane's tile"
record=$(panes again.prj | sed -n '/^    Model {/,/^    }/p')
[ -n "$record" ] || fail "model: no Model record in Panes"
labels=$(printf '%s\n' "$record" | sed -n 's/^      \([A-Za-z][A-Za-z]*\) .*/\1/p' | tr '\n' ' ')
[ "$labels" = "Display WorkingSet " ] || fail "model: the record holds '$labels'"
view=$(printf '%s\n' "$record" | sed -n 's/^        \([A-Za-z][A-Za-z]*\) .*/\1/p' | tr '\n' ' ')
[ "$view" = "View Properties PlotItems " ] || fail "model: the view's record holds '$view'"
printf '%s\n' "$record" | grep -q 'Name QString "DemoBalls"' || fail "model: no demo item in the record"

run plainagain 'project restore "plain.prj"' 'project save "plain2.prj"'
[ "$status" = 0 ] || fail "plainagain: status $status: $(cat testCommandError.txt 2> /dev/null)"
panes plain2.prj | grep -q '^    Model {' && fail "plainagain: the project without the record made a Model page"

[ "$failures" = 0 ] && echo "modelproject_program: all cases passed"
exit $((failures > 0))
