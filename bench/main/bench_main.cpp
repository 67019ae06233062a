// Calls the general utilities through the host on 1 MiB inputs and prints
// "name<TAB>input bytes<TAB>seconds per call" per function, plus memcpy of
// the same size: one round of the bench (bench_python.py runs the rounds,
// taking turns with Python). The inputs are written to the given folder so
// the Python side measures the same bytes. One call does a whole input, so
// the host's C++ interface calls as a host program's statement does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rbhost/runtime.h"
#include "rounds.h"
#include "rbtest/style_blobs.h"

namespace {

using rbhost::Value;

constexpr size_t kInputBytes = 1 << 20;

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Run-table data of as many 20-byte runs as fit in n bytes, up to the
// format's 32767, with their starts spread evenly over the text.
std::string RunTable(size_t n, size_t textLength) {
    const size_t runs = std::min<size_t>((n - 2) / 20, 32767);
    mainblobs::RunTableBlob blob;
    for (size_t k = 0; k < runs; ++k)
        blob.run({.start = static_cast<uint32_t>(k * textLength / runs), .lineHeight = 14, .fontNumber = 3,
                  .face = static_cast<uint8_t>(k & 0x7F), .textSize = 12, .red = static_cast<uint16_t>(k)});
    return blob.bytes();
}

// Per-character data of about n bytes: mostly two-byte records, with a font
// name or a colour now and then.
std::string PerCharacter(size_t n) {
    std::string s;
    std::mt19937 rng(3);
    while (s.size() + 16 < n) {
        mainblobs::CharSpec c{.flags = static_cast<uint8_t>(rng() & 7), .size = 12};
        const unsigned pick = rng() % 16;
        if (pick == 0) c.name = "Geneva";
        if (pick == 1) c.red = 1, c.blue = 2, c.green = 3;
        s += mainblobs::CharacterRecord(c);
    }
    return s;
}

void Write(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double Seconds(const std::function<void()>& run) { return bench::SecondsPerCall(run); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_main INPUT_FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    rbhost::Runtime rt;
    rt.loadPlugin("ZPXMainPlugin");

    const std::string random = RandomBytes(kInputBytes, 7);
    const std::string text = RandomBytes(kInputBytes, 11);
    const std::string runTable = RunTable(kInputBytes, text.size());
    const std::string perCharacter = PerCharacter(kInputBytes);
    Write(dir, "random", random);
    Write(dir, "text", text);
    Write(dir, "run_table", runTable);
    Write(dir, "per_character", perCharacter);

    const Value randomValue = Value::Bytes(random);
    std::vector<Value> blockArgs{randomValue};
    const Value block = rt.callGlobal("StringToMemoryBlockZPX", blockArgs);

    struct Bench {
        const char* name;
        const char* function;
        std::vector<Value> args;
        size_t bytes;
    };
    std::vector<Bench> benches = {
        {"hash32", "GetHash32ZPX", {randomValue}, random.size()},
        {"xor_groups", "BitwiseXORStringBytesZPX", {randomValue, Value::Integer(0x5A)}, random.size()},
        {"string_to_block", "StringToMemoryBlockZPX", {randomValue}, random.size()},
        {"block_to_string", "MemoryBlockToStringZPX", {block}, random.size()},
        {"clone_block", "CloneMemoryBlockZPX", {block}, random.size()},
        {"run_table_decode", "DecompileMacStyleDataZPX", {Value::Bytes(text), Value::Bytes(runTable)}, runTable.size()},
        {"per_character_decode", "DecompileWinStyleDataZPX", {Value::Bytes(text), Value::Bytes(perCharacter)}, perCharacter.size()},
    };
    for (Bench& b : benches) {
        const double s = Seconds([&] {
            Value r = rt.callGlobal(b.function, b.args);
            if (r.isNil() || (r.type() == rbhost::Type::String && r.asStr().isNil())) {
                std::fprintf(stderr, "%s gave nil\n", b.name);
                std::exit(1);
            }
        });
        std::printf("%s\t%zu\t%.9f\n", b.name, b.bytes, s);
    }
    std::vector<char> target(random.size());
    const double copy = Seconds([&] {
        std::memcpy(target.data(), random.data(), random.size());
        asm volatile("" : : "r"(target.data()) : "memory");
    });
    std::printf("memcpy\t%zu\t%.9f\n", random.size(), copy);
    return 0;
}
