-- Map with text keys: n entries "k1" .. "kn" filled, then each looked up; the sum of the values.
local function run(n)
    local m = {}
    for i = 1, n do
        m["k" .. tostring(i)] = i
    end
    local s = 0
    for i = 1, n do
        s = s + m["k" .. tostring(i)]
    end
    return s
end
return run
