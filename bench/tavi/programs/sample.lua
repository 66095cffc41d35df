-- A history sample: n calls of a function returning a constant, the results summed (the
-- tavi cell of this row samples a script history, tavi_history_bench).
local function c()
    return 1.5
end
local function run(n)
    local s = 0.0
    for i = 1, n do
        s = s + c()
    end
    return s
end
return run
