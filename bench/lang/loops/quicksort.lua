local function quicksort(a, lo, hi)
  while lo < hi do
    local pivot = a[(lo + hi) // 2]
    local i = lo
    local j = hi
    while i <= j do
      while a[i] < pivot do i = i + 1 end
      while a[j] > pivot do j = j - 1 end
      if i <= j then
        local t = a[i]
        a[i] = a[j]
        a[j] = t
        i = i + 1
        j = j - 1
      end
    end
    if j - lo < hi - i then
      quicksort(a, lo, j)
      lo = i
    else
      quicksort(a, i, hi)
      hi = j
    end
  end
end
local n = tonumber(arg[1])
local a = {}
local x = 12345
for k = 1, n do
  x = (x * 1103 + 12345) % 1000003
  a[k - 1] = x
end
quicksort(a, 0, n - 1)
print(a[0] .. " " .. a[n // 2] .. " " .. a[n - 1])
