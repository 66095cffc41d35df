-- lua5.4 harness.lua PROGRAM N [ROUNDS]: calls the program file's function ROUNDS times
-- (default 5) with N and prints the CPU seconds of the fastest call and its result.
local run = dofile(arg[1])
local n = math.tointeger(tonumber(arg[2]))
local rounds = math.tointeger(tonumber(arg[3] or "5"))
local best, r
for k = 1, rounds do
    r = nil
    local t0 = os.clock()
    r = run(n)
    local t = os.clock() - t0
    if not best or t < best then best = t end
end
print(string.format("%.6f %s", best, tostring(r)))
