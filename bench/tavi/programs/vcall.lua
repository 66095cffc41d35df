-- Function calls with a vector argument: n calls of a function that reads its components.
local function dot(v)
    return v.x * v.x + v.y * v.y + v.z * v.z
end
local function run(n)
    local v = {x = 1.0, y = 2.0, z = 3.0}
    local s = 0.0
    for i = 1, n do
        s = s + dot(v)
    end
    return s
end
return run
