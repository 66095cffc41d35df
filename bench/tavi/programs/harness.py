# python3 harness.py PROGRAM N [ROUNDS]: calls the program file's function run ROUNDS times
# (default 5) with N and prints the CPU seconds of the fastest call and its result.
import sys
import time

program = {}
with open(sys.argv[1]) as f:
    exec(compile(f.read(), sys.argv[1], "exec"), program)
n = int(sys.argv[2])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
best = None
for k in range(rounds):
    r = None
    t0 = time.process_time()
    r = program["run"](n)
    t = time.process_time() - t0
    if best is None or t < best:
        best = t
print("%.6f %s" % (best, r))
