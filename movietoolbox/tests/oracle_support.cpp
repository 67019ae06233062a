// Temporary folders, commands and ffprobe digests for the oracle tests.
#include "oracle_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "rbtest/run_command.h"

namespace mtbtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mtb-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool Capture(const std::string& command, std::string* output) {
    rbtest::CommandResult r = rbtest::RunCommand(command);
    *output = std::move(r.out);
    return r.status == 0;
}

bool Run(const std::string& command) {
    std::string output;
    if (Capture(command + " 2>&1", &output)) return true;
    std::cerr << "command failed: " << command << "\n" << output;
    return false;
}

bool MakeMovie(const std::string& path, const std::string& arguments) {
    return Run("ffmpeg -nostdin -v error -y " + arguments + " '" + path + "'");
}

std::vector<ProbePacket> Probe::PacketsOf(int stream) const {
    std::vector<ProbePacket> out;
    for (const auto& p : packets)
        if (p.stream == stream) out.push_back(p);
    return out;
}

Probe RunProbe(const std::string& path, const std::string& options) {
    Probe probe;
    const std::string command =
        std::string("python3 '") + MTB_TEST_SOURCE_DIR + "/ffprobe_digest.py' '" + path + "' " + options;
    const rbtest::CommandResult r = rbtest::RunCommand(command);
    if (r.status != 0) return probe;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "F") {
            f >> probe.duration;
        } else if (kind == "S") {
            ProbeStream s;
            std::string frames, durationTs;
            f >> s.index >> s.type >> s.tag >> s.timeBase >> frames >> durationTs;
            s.frames = std::atoll(frames.c_str());
            s.durationTs = std::atoll(durationTs.c_str());
            probe.streams.push_back(s);
        } else if (kind == "P") {
            ProbePacket pk;
            std::string pts, dts, key;
            f >> pk.stream >> pts >> dts >> pk.duration >> pk.size >> pk.pos >> key;
            pk.pts = std::atoll(pts.c_str());
            pk.dts = std::atoll(dts.c_str());
            pk.key = key == "K";
            probe.packets.push_back(pk);
        }
    }
    probe.ok = true;
    return probe;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace mtbtest
