import sys
n = int(sys.argv[1])
a = []
x = 12345
for k in range(1, n + 1):
    x = (x * 1103 + 12345) % 1000003
    a.append(x)
a.sort()
print(a[0], a[n // 2], a[n - 1])
