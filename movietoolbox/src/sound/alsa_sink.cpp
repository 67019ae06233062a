// ALSA sink: blocks are queued and a thread of the sink's own opens the
// device on the first block and writes them, so the host's loop never waits
// on the device. Without a device the sound is dropped after one message.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/sound_output.h"
#include "sound/sound_sink.h"

namespace mtb {
namespace {

// Beyond this much sound queued the device is hopelessly behind: the oldest goes.
constexpr size_t kMaxQueuedFrames = size_t(kOutputRate) * 30;
constexpr unsigned kLatencyMicroseconds = 100000;

// libasound reports its own errors on stderr; ours says what matters once.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink final : public SoundSink {
public:
    explicit AlsaSink(std::string device) : device_(device.empty() ? "default" : std::move(device)) {}
    ~AlsaSink() override {
        {
            std::lock_guard<std::mutex> g(lock_);
            closing_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool Write(const int16_t* lr, size_t frames) override {
        if (failed_.load()) return false;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!thread_.joinable()) thread_ = std::thread([this] { Play(); });
            queue_.insert(queue_.end(), lr, lr + frames * 2);
            if (queue_.size() > kMaxQueuedFrames * 2)
                queue_.erase(queue_.begin(), queue_.begin() + long(queue_.size() - kMaxQueuedFrames * 2));
            frames_ += int64_t(frames);
        }
        wake_.notify_one();
        return true;
    }
    bool Live() const override { return !failed_.load(); }
    int64_t Frames() const override {
        std::lock_guard<std::mutex> g(lock_);
        return frames_;
    }

private:
    bool Open(snd_pcm_t** pcm) {
        snd_lib_error_set_handler(Quiet);
        int r = snd_pcm_open(pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
        if (r >= 0) {
            r = snd_pcm_set_params(*pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, kOutputRate, 1,
                                   kLatencyMicroseconds);
            if (r < 0) snd_pcm_close(*pcm), *pcm = nullptr;
        }
        if (r >= 0) return true;
        std::fprintf(stderr, "sound: no ALSA device \"%s\" to play on (%s); movies play in silence\n", device_.c_str(),
                     snd_strerror(r));
        return false;
    }
    // False when the device gave up.
    static bool WriteAll(snd_pcm_t* pcm, const int16_t* lr, size_t frames) {
        while (frames) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, lr, frames);
            if (n == -EAGAIN) continue;
            if (n < 0) n = snd_pcm_recover(pcm, int(n), 1);  // an underrun after a pause, a suspend
            if (n < 0) return false;
            lr += size_t(n) * 2;
            frames -= size_t(n);
        }
        return true;
    }
    void Play() {
        snd_pcm_t* pcm = nullptr;
        std::vector<int16_t> block;
        bool broken = false;
        for (;;) {
            {
                std::unique_lock<std::mutex> g(lock_);
                wake_.wait(g, [&] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) break;  // closing, all written
                block.swap(queue_);
                queue_.clear();
            }
            if (!pcm && !Open(&pcm)) {
                broken = true;
                break;
            }
            if (!WriteAll(pcm, block.data(), block.size() / 2)) {
                std::fprintf(stderr, "sound: the ALSA device \"%s\" stopped playing; movies play in silence\n",
                             device_.c_str());
                broken = true;
                break;
            }
        }
        if (broken) {
            failed_.store(true);
            std::lock_guard<std::mutex> g(lock_);
            queue_.clear();
        }
        if (pcm) {
            if (!broken) snd_pcm_drain(pcm);
            snd_pcm_close(pcm);
        }
    }

    const std::string device_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::vector<int16_t> queue_;
    bool closing_ = false;
    int64_t frames_ = 0;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<SoundSink> OpenAlsaSink(const std::string& device) { return std::make_unique<AlsaSink>(device); }

}  // namespace mtb
