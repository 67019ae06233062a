"""Line-by-line Python of tests/lang/program_checksums.rbs."""
import sys


class CRC32:
    def __init__(self):
        self.table = [0] * 256
        self.crc = 0xFFFFFFFF
        for n in range(256):
            c = n
            for k in range(8):
                if (c & 1) == 1:
                    c = (c >> 1) ^ 0xEDB88320
                else:
                    c = c >> 1
            self.table[n] = c

    def reset(self):
        self.crc = 0xFFFFFFFF

    def update(self, data):
        c = self.crc
        for i in range(len(data)):
            c = self.table[(c ^ data[i]) & 0xFF] ^ (c >> 8)
        self.crc = c

    def value(self):
        return self.crc ^ 0xFFFFFFFF


ADLER_BASE = 65521


def adler32(s):
    a = 1
    b = 0
    m = s.encode()
    for i in range(len(m)):
        a = (a + m[i]) % ADLER_BASE
        b = (b + a) % ADLER_BASE
    return ((b << 16) | a) & 0xFFFFFFFF


def hex_of(v):
    return ("0000000" + "%X" % v)[-8:]


rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 1
samples = ["The quick brown fox jumps over the lazy dog", "Wikipedia", "", "a", "123456789"]
crc = CRC32()
total = 0
for r in range(rounds):
    for s in samples:
        crc.reset()
        crc.update(s.encode())
        total = (total + crc.value() + adler32(s)) & 0xFFFFFFFF
for s in samples:
    crc.reset()
    crc.update(s.encode())
    print("crc32(" + s + ") = " + hex_of(crc.value()) + "  adler32 = " + hex_of(adler32(s)))
print("total " + str(total))
