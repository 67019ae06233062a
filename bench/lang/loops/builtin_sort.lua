local n = tonumber(arg[1])
local a = {}
local x = 12345
for k = 1, n do
  x = (x * 1103 + 12345) % 1000003
  a[k] = x
end
table.sort(a)
print(a[1] .. " " .. a[n // 2 + 1] .. " " .. a[n])
