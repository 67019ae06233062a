"""Line-by-line Python of tests/lang/program_sorting.rbs."""
import sys


class Version:
    def __init__(self, s):
        self.text = s
        self.parts = []
        for p in s.split("."):
            self.parts.append(int(p))

    def compare_to(self, other):
        o = other
        for i in range(max(len(self.parts) - 1, len(o.parts) - 1) + 1):
            a = self.parts[i] if i <= len(self.parts) - 1 else 0
            b = o.parts[i] if i <= len(o.parts) - 1 else 0
            if a != b:
                return -1 if a < b else 1
        return 0


class Person:
    def __init__(self, n, a):
        self.name = n
        self.age = a

    def compare_to(self, other):
        o = other
        if self.age != o.age:
            return self.age - o.age
        return (self.name > o.name) - (self.name < o.name)


def merge_sort(items):
    if len(items) < 2:
        return
    scratch = [None] * len(items)
    sort_range(items, scratch, 0, len(items) - 1)


def sort_range(items, scratch, lo, hi):
    if hi <= lo:
        return
    mid = (lo + hi) // 2
    sort_range(items, scratch, lo, mid)
    sort_range(items, scratch, mid + 1, hi)
    i = lo
    j = mid + 1
    k = lo
    while i <= mid or j <= hi:
        if j > hi or (i <= mid and items[i].compare_to(items[j]) <= 0):
            scratch[k] = items[i]
            i = i + 1
        else:
            scratch[k] = items[j]
            j = j + 1
        k = k + 1
    for k in range(lo, hi + 1):
        items[k] = scratch[k]


def quick_sort(a, lo, hi):
    while lo < hi:
        pivot = a[(lo + hi) // 2]
        i = lo
        j = hi
        while True:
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
            if i > j:
                break
        if j - lo < hi - j:
            quick_sort(a, lo, j)
            lo = i
        else:
            quick_sort(a, i, hi)
            hi = j


def is_sorted(a):
    for i in range(1, len(a)):
        if a[i - 1] > a[i]:
            return False
    return True


n = int(sys.argv[1]) if len(sys.argv) > 1 else 40
seed = 12345
numbers = []
for i in range(1, n + 1):
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    numbers.append((seed >> 16) % 1000)
quick_sort(numbers, 0, len(numbers) - 1)
print("sorted " + str(len(numbers)) + ": " + str(is_sorted(numbers)) + " first " + str(numbers[0]) + " last " + str(numbers[-1]))

people = []
names = "Ann Bob Cid Dee Eve Fay Gus Hal Ida Jon".split(" ")
for i in range(n):
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    people.append(Person(names[i % 10], 20 + (seed >> 16) % 5))
merge_sort(people)
shown = []
for i in range(min(len(people) - 1, 7) + 1):
    p = people[i]
    shown.append(p.name + "/" + str(p.age))
print(" ".join(shown))

versions = []
for v in ["1.10", "1.2", "1.2.1", "0.9.9", "1.2.0", "10.0", "2"]:
    versions.append(Version(v))
merge_sort(versions)
texts = []
for v in versions:
    texts.append(v.text)
print(" < ".join(texts))
