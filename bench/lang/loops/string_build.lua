local n = tonumber(arg[1])
local total = 0
for i = 1, n do
  local s = "item" .. tostring(i) .. ";"
  total = total + #s
end
print(total)
