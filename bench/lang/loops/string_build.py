import sys
n = int(sys.argv[1])
total = 0
for i in range(1, n + 1):
    s = "item" + str(i) + ";"
    total = total + len(s)
print(total)
