-- lua5.4 harness.lua PROGRAM N: runs the program file's function once with N and prints the
-- CPU seconds of the call and its result.
local run = dofile(arg[1])
local n = math.tointeger(tonumber(arg[2]))
local t0 = os.clock()
local r = run(n)
local t = os.clock() - t0
print(string.format("%.6f %s", t, tostring(r)))
