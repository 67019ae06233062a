import sys
n = int(sys.argv[1])
a = [0] * 1000
for r in range(1, n // 1000 + 1):
    for j in range(0, 1000):
        a[j] = (a[j] + j + r) % 1000003
s = 0
for j in range(0, 1000):
    s = (s + a[j]) % 1000003
print(s)
