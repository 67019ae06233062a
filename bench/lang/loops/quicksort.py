import sys
def quicksort(a, lo, hi):
    while lo < hi:
        pivot = a[(lo + hi) // 2]
        i = lo
        j = hi
        while i <= j:
            while a[i] < pivot:
                i = i + 1
            while a[j] > pivot:
                j = j - 1
            if i <= j:
                t = a[i]
                a[i] = a[j]
                a[j] = t
                i = i + 1
                j = j - 1
        if j - lo < hi - i:
            quicksort(a, lo, j)
            lo = i
        else:
            quicksort(a, i, hi)
            hi = j
n = int(sys.argv[1])
a = []
x = 12345
for k in range(1, n + 1):
    x = (x * 1103 + 12345) % 1000003
    a.append(x)
quicksort(a, 0, n - 1)
print(a[0], a[n // 2], a[n - 1])
