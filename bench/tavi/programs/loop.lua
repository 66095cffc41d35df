-- Numeric loop: the sum of 1 .. n.
local function run(n)
    local s = 0
    for i = 1, n do
        s = s + i
    end
    return s
end
return run
