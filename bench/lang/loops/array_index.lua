local n = tonumber(arg[1])
local a = {}
for j = 0, 999 do a[j] = 0 end
for r = 1, n // 1000 do
  for j = 0, 999 do
    a[j] = (a[j] + j + r) % 1000003
  end
end
local s = 0
for j = 0, 999 do
  s = (s + a[j]) % 1000003
end
print(s)
