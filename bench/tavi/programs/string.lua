-- String building: n joins of a number's text; the length of the result.
local function run(n)
    local s = ""
    for i = 1, n do
        s = s .. tostring(i)
    end
    return #s
end
return run
