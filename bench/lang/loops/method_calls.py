import sys
class Counter:
    def __init__(self):
        self.total = 0
    def add(self, x):
        self.total = (self.total + x) % 1000003
n = int(sys.argv[1])
c = Counter()
for i in range(1, n + 1):
    c.add(i)
print(c.total)
