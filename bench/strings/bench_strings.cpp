// Calls the string functions through the host on 1 MiB inputs and prints
// "name<TAB>input bytes<TAB>seconds per call" per function: one round of the
// bench (bench_python.py runs the rounds, taking turns with Python). The
// inputs are written to the given folder so the Python side measures the
// same bytes. One call does a whole input, so the host's C++ interface calls
// as a host program's statement does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "rbhost/runtime.h"
#include "rounds.h"

namespace {

using rbhost::Value;

constexpr size_t kInputBytes = 1 << 20;

// Words of running text with some markup, quotes and non-ASCII letters.
std::string MixedText(size_t n) {
    static const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                  "<b>bold</b>", "&", "'quote'", "\"dq\"", "caf\xC3\xA9",
                                  "na\xC3\xAFve", "\xE2\x82\xAC" "uro", "line\r\n", "tab\t"};
    std::mt19937 rng(42);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % std::size(words)];
        s += ' ';
    }
    // Cut at a character boundary.
    size_t cut = n;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
    return s;
}

std::string RandomBytes(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Cuts text to about n bytes, before an escape or reference so that the
// cut leaves none half written.
std::string CutBefore(std::string s, size_t n, char mark) {
    if (s.size() <= n) return s;
    size_t cut = s.rfind(mark, n);
    s.resize(cut == std::string::npos ? n : cut);
    return s;
}

void Write(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Bench {
    const char* name;
    const char* function;
    std::vector<Value> args;
    size_t inputBytes;
};

double Seconds(rbhost::Runtime& rt, Bench& b) {
    return bench::SecondsPerCall([&] {
        Value r = rt.callGlobal(b.function, b.args);
        if (r.type() == rbhost::Type::String && r.asStr().isNil()) {
            std::fprintf(stderr, "%s gave nil\n", b.name);
            std::exit(1);
        }
    });
}

std::string Text(rbhost::Runtime& rt, const char* function, std::vector<Value> args) {
    return std::string(rt.callGlobal(function, args).bytes());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_strings INPUT_FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    rbhost::Runtime rt;
    rt.loadPlugin("ZPXStringPlugin");

    const std::string text = MixedText(kInputBytes);
    const std::string random = RandomBytes(kInputBytes);
    const std::string key16 = RandomBytes(16);
    const std::string html = CutBefore(Text(rt, "EncodingToHTMLZPX", {Value::Text(text)}), kInputBytes, '&');
    const std::string url = CutBefore(Text(rt, "EncodingToURLZPX", {Value::Text(text)}), kInputBytes, '%');
    const std::string qp = CutBefore(Text(rt, "EncodingToQuotedPrintableZPX", {Value::Text(text)}), kInputBytes, '=');
    const std::string hex = Text(rt, "EncodingToHexZPX", {Value::Bytes(random.substr(0, kInputBytes / 2))});
    Write(dir, "text", text);
    Write(dir, "random", random);
    Write(dir, "key16", key16);
    Write(dir, "html", html);
    Write(dir, "url", url);
    Write(dir, "qp", qp);
    Write(dir, "hex", hex);

    std::vector<Bench> benches = {
        {"html_encode", "EncodingToHTMLZPX", {Value::Text(text)}, text.size()},
        {"html_decode", "DecodingFromHTMLZPX", {Value::Text(html)}, html.size()},
        {"url_encode", "EncodingToURLZPX", {Value::Text(text)}, text.size()},
        {"url_decode", "DecodingFromURLZPX", {Value::Text(url)}, url.size()},
        {"qp_encode", "EncodingToQuotedPrintableZPX", {Value::Text(text)}, text.size()},
        {"qp_decode", "DecodingFromQuotedPrintableZPX", {Value::Text(qp)}, qp.size()},
        {"hex_encode", "EncodingToHexZPX", {Value::Bytes(random)}, random.size()},
        {"hex_decode", "DecodingFromHexZPX", {Value::Text(hex)}, hex.size()},
        {"xor_full_key", "StringXORZPX", {Value::Bytes(random), Value::Bytes(text)}, random.size()},
        {"xor_16_byte_key", "StringXORZPX", {Value::Bytes(random), Value::Bytes(key16)}, random.size()},
        {"count", "CountOccurancesZPX", {Value::Text(text), Value::Text("the")}, text.size()},
    };
    for (Bench& b : benches)
        std::printf("%s\t%zu\t%.9f\n", b.name, b.inputBytes, Seconds(rt, b));
    return 0;
}
