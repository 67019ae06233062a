// Test support for comparing our movies with ffmpeg's tools: temporary
// folders, running commands, and ffprobe's view of a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mtbtest {

/// A fresh folder under the system's temporary folder, removed with its
/// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& leaf) const { return path_ + "/" + leaf; }

private:
    std::string path_;
};

/// Runs a shell command; its output on failure goes to the test log.
bool Run(const std::string& command);
/// Runs a shell command and keeps its standard output; false when it fails.
bool Capture(const std::string& command, std::string* output);

/// Makes a movie with ffmpeg: `inputs` and `codecs` are ffmpeg arguments.
bool MakeMovie(const std::string& path, const std::string& arguments);

struct ProbeStream {
    int index = 0;
    std::string type;     // video, audio, ...
    std::string tag;      // codec tag, spaces as '_'
    std::string timeBase; // "1/600"
    int64_t frames = 0;
    int64_t durationTs = 0;
};

struct ProbePacket {
    int stream = 0;
    int64_t pts = 0;
    int64_t dts = 0;
    int64_t duration = 0;
    int64_t size = 0;
    int64_t pos = 0;
    bool key = false;
    bool operator==(const ProbePacket&) const = default;
};

struct Probe {
    bool ok = false;
    double duration = 0;
    std::vector<ProbeStream> streams;
    std::vector<ProbePacket> packets;
    std::vector<ProbePacket> PacketsOf(int stream) const;
};

/// `options` go to ffprobe as they are (for example "-enable_drefs 1").
Probe RunProbe(const std::string& path, const std::string& options = "");

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace mtbtest
