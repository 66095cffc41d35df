-- List fill and sum: a list of 1 .. n grown one element at a time, then summed by index.
local function run(n)
    local l = {}
    for i = 1, n do
        l[i] = i
    end
    local s = 0
    for i = 1, n do
        s = s + l[i]
    end
    return s
end
return run
