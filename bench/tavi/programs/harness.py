# python3 harness.py PROGRAM N: runs the program file's function run once with N and prints
# the CPU seconds of the call and its result.
import sys
import time

program = {}
with open(sys.argv[1]) as f:
    exec(compile(f.read(), sys.argv[1], "exec"), program)
n = int(sys.argv[2])
t0 = time.process_time()
r = program["run"](n)
t = time.process_time() - t0
print("%.6f %s" % (t, r))
