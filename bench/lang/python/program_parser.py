"""Line-by-line Python of tests/lang/program_parser.rbs. Dictionary keys are
strings compared without case there: the dict here keeps a lower-case key
beside the first spelling, as the Dictionary does."""
import sys


class Dictionary:
    def __init__(self):
        self.entries = {}

    def set(self, key, value):
        k = key.lower()
        if k in self.entries:
            self.entries[k] = (self.entries[k][0], value)
        else:
            self.entries[k] = (key, value)

    def get(self, key):
        return self.entries[key.lower()][1]

    def lookup(self, key, fallback):
        e = self.entries.get(key.lower())
        return fallback if e is None else e[1]

    def has_key(self, key):
        return key.lower() in self.entries

    def count(self):
        return len(self.entries)

    def keys(self):
        return [e[0] for e in self.entries.values()]


def parse(text):
    sections = Dictionary()
    current = Dictionary()
    sections.set("", current)
    for raw in text.split("\n"):
        line = raw.strip(" \t")
        if line == "" or line.startswith(";") or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            name = line[1:1 + len(line) - 2].strip(" \t")
            if sections.has_key(name):
                current = sections.get(name)
            else:
                current = Dictionary()
                sections.set(name, current)
            continue
        eq = line.find("=")
        if eq < 0:
            continue
        key = line[:eq].strip(" \t")
        value = line[eq + 1:].strip(" \t")
        current.set(key, value)
    return sections


def setting(sections, section, key, fallback):
    if not sections.has_key(section):
        return fallback
    d = sections.get(section)
    return d.lookup(key, fallback)


def word_counts(text):
    counts = Dictionary()
    for w in text.lower().replace(",", " ").replace(".", " ").split(" "):
        if len(w) == 0:
            continue
        counts.set(w, counts.lookup(w, 0) + 1)
    return counts


rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 1
sample = ("; settings\nname = demo\n[Server]\nhost = 127.0.0.1\nport=8080\n  # a comment\n"
          "[Paths]\nroot = /srv/data \n[server]\ntimeout = 30")
story = "The cat sat. The dog sat, and the cat ran. A dog, a cat, the end."
parsed = None
words = None
checksum = 0
for r in range(rounds):
    parsed = parse(sample)
    words = word_counts(story)
    checksum = checksum + parsed.count() + words.count() + int(setting(parsed, "Server", "port", "0"))

print("sections " + str(parsed.count()))
for s in parsed.keys():
    d = parsed.get(s)
    keys = []
    for k in d.keys():
        keys.append(k + "=" + d.get(k))
    print("[" + s + "] " + ", ".join(keys))
print("port " + str(int(setting(parsed, "SERVER", "port", "0")) + 1))
print("missing " + setting(parsed, "Paths", "cache", "(none)") + " " + setting(parsed, "Nope", "x", "(no section)"))
shown = []
for w in words.keys():
    shown.append(w + ":" + str(words.get(w)))
print(" ".join(shown))
print("checksum " + str(checksum))
