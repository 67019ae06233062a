local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({total = 0}, Counter) end
function Counter:add(x) self.total = (self.total + x) % 1000003 end
local n = tonumber(arg[1])
local c = Counter.new()
for i = 1, n do
  c:add(i)
end
print(c.total)
