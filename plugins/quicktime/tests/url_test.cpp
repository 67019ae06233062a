// Movies over http from servers this test starts on 127.0.0.1: one that
// answers ranges, one that ignores them, one that sends slowly, one that
// drops the connection, one that answers 404 and one that redirects off the
// machine. Movies open (a fast-start movie from its first bytes), errors are
// reported, nothing is fetched from another address, and a movie's own
// network data references are followed only from its own server or when
// the program allows it.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "loopback_server.h"
#include "movietoolbox/media.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/network_data.h"
#include "rbtest/host_runtime.h"
#include "rbtest/run_command.h"

namespace {

using rbhost::Value;

enum Mode { kRange, kWhole, kSlow, kDrop, k404, kMoved, kTls };

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

uint32_t Be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}
std::string Atom(const std::string& type, const std::string& payload) {
    const uint32_t n = uint32_t(8 + payload.size());
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + type + payload;
}

// The atoms of `in` again, with every 'url ' entry of a 'dref' naming `url`
// (so the samples are to be read from there).
std::string PointDataAt(const std::string& in, const std::string& url) {
    std::string out;
    for (size_t at = 0; at + 8 <= in.size();) {
        const uint32_t size = Be32(in, at);
        const std::string type = in.substr(at + 4, 4);
        if (size < 8 || at + size > in.size()) break;
        std::string payload = in.substr(at + 8, size - 8);
        if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "dinf") {
            payload = PointDataAt(payload, url);
        } else if (type == "dref") {
            std::string entries;
            for (size_t e = 8; e + 8 <= payload.size();) {
                const uint32_t n = Be32(payload, e);
                if (n < 8 || e + n > payload.size()) break;
                entries += payload.substr(e + 4, 4) == "url " ? Atom("url ", std::string(4, '\0') + url + '\0')
                                                              : payload.substr(e, n);
                e += n;
            }
            payload = payload.substr(0, 8) + entries;
        }
        out += Atom(type, payload);
        at += size;
    }
    return out;
}

class MovieUrls : public rbtest::HostTest {
protected:
    MovieUrls() : HostTest({.plugins = {"ZPXQuickTimePlugin", "ZPXQTMoviesPlugin"}}) {}
    static void SetUpTestSuite() {
        dir_ = ::testing::TempDir() + "/quicktime_urls_" + std::to_string(getpid());
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "' && cd '" + dir_ +
                               "' && ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=4 "
                               "-c:v mjpeg -q:v 3 -movflags faststart fast.mov && ffmpeg -nostdin -v error -y -i fast.mov "
                               "-c copy plain.mov && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                               "-keyout key.pem -out cert.pem 2>/dev/null && cat cert.pem key.pem > tls.pem")
                                  .c_str()),
                  0);
        servers_ = new qttest::LoopbackServers(MTB_LOOPBACK_HTTP, dir_, dir_ + "/requests.log",
                                               {"range", "whole", "slow", "drop", "404", "moved", "tls"});
        ASSERT_TRUE(servers_->ok());
        // A local movie whose samples are those of plain.mov on the range server.
        WriteAll(dir_ + "/local.mov", PointDataAt(ReadAll(dir_ + "/plain.mov"), servers_->url(kRange, "plain.mov")));
        // The same with a reference relative to the movie: next to it, on a server or on disk.
        WriteAll(dir_ + "/relative.mov", PointDataAt(ReadAll(dir_ + "/plain.mov"), "plain.mov"));
    }
    static void TearDownTestSuite() {
        delete servers_;
        servers_ = nullptr;
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    static double ProbedSeconds(const std::string& file) {
        const std::string seconds =
            rbtest::CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + dir_ + "/" + file + "'");
        return std::atof(seconds.c_str());
    }
    Value OpenUrl(const std::string& url, int32_t flags = 0) {
        return rbtest::Global("OpenMovieURLZPX", {Value::Text(url), Value::Integer(flags)});
    }
    int32_t LastError() { return rbtest::Global("LastQuickTimeErrorZPX").asInteger(); }
    double Seconds(const Value& movie) {
        return rbtest::Call(movie, "DurationFramesZPX").asDouble() / rbtest::Call(movie, "TimeScaleZPX").asInteger();
    }
    // The engine movie from a 'url ' data reference, as the plug-in opens it.
    static Movie EngineOpen(const std::string& url, OSErr* err) {
        Handle h = NewHandleClear(Size(url.size() + 1));
        std::memcpy(*h, url.c_str(), url.size());
        Movie m = 0;
        *err = NewMovieFromDataRef(&m, 1, nullptr, h, 0x75726C20);
        DisposeHandle(h);
        return m;
    }
    // The bytes of the first video sample at `time`, or the error reading it.
    static OSErr Sample(Movie m, TimeValue time, std::string* bytes) {
        Media media = GetTrackMedia(GetMovieIndTrack(m, 1));
        Handle data = NewHandle(0);
        int32_t size = 0;
        const OSErr err = GetMediaSample(media, data, 0, &size, time, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr);
        if (!err) bytes->assign(*data, size_t(size));
        DisposeHandle(data);
        return err;
    }
    static std::string dir_;
    static qttest::LoopbackServers* servers_;
};
std::string MovieUrls::dir_;
qttest::LoopbackServers* MovieUrls::servers_ = nullptr;

TEST_F(MovieUrls, OpensOrReportsByServer) {
    struct Case {
        Mode mode;
        const char* file;
        int32_t error;  // 0: the movie opens
    } cases[] = {
        {kRange, "fast.mov", 0}, {kRange, "plain.mov", 0}, {kWhole, "fast.mov", 0},  {kWhole, "plain.mov", 0},
        {kSlow, "fast.mov", 0},  {kDrop, "fast.mov", -36}, {k404, "fast.mov", -2000}, {kMoved, "fast.mov", -2000},
        {kRange, "missing.mov", -2000},
        {kTls, "fast.mov", -2000},  // https: a certificate nobody vouches for is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " from port " + std::to_string(servers_->port(c.mode)));
        const Value movie = OpenUrl(servers_->url(c.mode, c.file));
        EXPECT_EQ(LastError(), c.error);
        if (c.error) {
            EXPECT_TRUE(movie.isNil());
            continue;
        }
        ASSERT_FALSE(movie.isNil());
        EXPECT_NEAR(Seconds(movie), ProbedSeconds(c.file), 0.01);
        EXPECT_TRUE(rbtest::Call(movie, "ActiveZPX").asBoolean());  // flags 0 still opens it active
    }
    // Every request went to one of our servers, and none followed the redirect.
    for (const std::string& line : servers_->requests()) {
        const int port = std::atoi(line.c_str());
        bool ours = false;
        for (size_t i = 0; i <= kTls; ++i) ours |= port == servers_->port(i);
        EXPECT_TRUE(ours) << line;
    }
}

// A proxy named by the environment is not used: the request goes straight
// to the server the URL names.
TEST_F(MovieUrls, EnvironmentProxyNotUsed) {
    setenv("http_proxy", "http://192.0.2.1:9", 1);
    setenv("ALL_PROXY", "http://192.0.2.1:9", 1);
    const Value movie = OpenUrl(servers_->url(kRange, "fast.mov"));
    unsetenv("http_proxy");
    unsetenv("ALL_PROXY");
    EXPECT_FALSE(movie.isNil());
}

// A fast-start movie opens from its first block; samples are fetched by
// range when read, and equal the file's.
TEST_F(MovieUrls, FastStartOpensFromTheFirstBytes) {
    const std::string file = ReadAll(dir_ + "/fast.mov");
    ASSERT_GT(file.size(), 4u * 65536);
    const size_t before = servers_->requests().size();
    OSErr err = 0;
    Movie m = EngineOpen(servers_->url(kRange, "fast.mov"), &err);
    ASSERT_EQ(err, 0);
    std::vector<std::string> log = servers_->requests();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_NE(log.back().find("GET /fast.mov bytes=0-65535"), std::string::npos) << log.back();

    OSErr localErr = 0;
    Movie local = EngineOpen("file://" + dir_ + "/fast.mov", &localErr);
    ASSERT_EQ(localErr, 0);
    const TimeValue last = GetMediaDuration(GetTrackMedia(GetMovieIndTrack(local, 1))) - 1;
    std::string remote, here;
    ASSERT_EQ(Sample(m, last, &remote), 0);
    ASSERT_EQ(Sample(local, last, &here), 0);
    EXPECT_EQ(remote, here);
    log = servers_->requests();
    ASSERT_EQ(log.size(), before + 2);  // one more range, not the whole file
    EXPECT_NE(log.back().find("bytes="), std::string::npos);
    DisposeMovie(m);
    DisposeMovie(local);
}

// local.mov keeps its samples in plain.mov on the range server.
TEST_F(MovieUrls, DataReferencesOnAServerNeedItsMovieOrTheSetting) {
    const std::string plain = std::to_string(servers_->port(kRange)) + " GET /plain.mov";
    auto fetchedPlain = [&] {
        size_t n = 0;
        for (const auto& l : servers_->requests()) n += l.rfind(plain, 0) == 0;
        return n;
    };
    std::string bytes, expected;
    OSErr err = 0;
    Movie reference = EngineOpen("file://" + dir_ + "/plain.mov", &err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(Sample(reference, 0, &expected), 0);
    DisposeMovie(reference);

    ASSERT_FALSE(GetFollowNetworkDataReferences());
    const size_t before = fetchedPlain();
    struct Case {
        std::string url;
        bool allow;
        OSErr sample;
    } cases[] = {
        {"file://" + dir_ + "/local.mov", false, -2000},          // a local movie: no request at all
        {servers_->url(kWhole, "local.mov"), false, -2000},       // from another server
        {servers_->url(kRange, "local.mov"), false, 0},           // from the server that holds the data
        {"file://" + dir_ + "/local.mov", true, 0},               // the program allows it
        {servers_->url(kRange, "relative.mov"), false, 0},        // relative to its own URL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + (c.allow ? " allowed" : ""));
        SetFollowNetworkDataReferences(c.allow);
        const size_t was = fetchedPlain();
        Movie m = EngineOpen(c.url, &err);
        ASSERT_EQ(err, 0);
        EXPECT_EQ(fetchedPlain(), was);  // nothing fetched before a sample is read
        EXPECT_EQ(Sample(m, 0, &bytes), c.sample);
        if (!c.sample) EXPECT_EQ(bytes, expected);
        EXPECT_EQ(fetchedPlain() > was, c.sample == 0);
        DisposeMovie(m);
    }
    SetFollowNetworkDataReferences(false);
    EXPECT_GT(fetchedPlain(), before);
    // movieinfo names the reference it did not follow, and fetches nothing.
    const size_t was = servers_->requests().size();
    const std::string info = rbtest::CommandOutput(std::string(MTB_MOVIEINFO) + " '" + dir_ + "/local.mov'");
    EXPECT_NE(info.find("data reference 'url ' " + servers_->url(kRange, "plain.mov") + " (not resolved)"), std::string::npos)
        << info;
    EXPECT_EQ(servers_->requests().size(), was);
}

TEST_F(MovieUrls, FileUrlsAsBefore) {
    const Value movie = OpenUrl("file://" + dir_ + "/plain.mov", 0);
    ASSERT_FALSE(movie.isNil());
    EXPECT_TRUE(rbtest::Call(movie, "ActiveZPX").asBoolean());
    EXPECT_TRUE(OpenUrl("ftp://127.0.0.1/plain.mov").isNil());
    EXPECT_EQ(LastError(), -2000);
    EXPECT_TRUE(OpenUrl("").isNil());
}

}  // namespace
