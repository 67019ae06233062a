// Image decompressors. A decoder takes the samples of one sample
// description in decode order and gives back pictures with their
// presentation times; decoders with inter frames keep their references
// until Flush(). 'raw ', 'rle ' and 'jpeg' are the engine's own; every
// other format goes through libavcodec.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "codecs/argb_frame.h"
#include "model/sample_description.h"
#include "movietoolbox/codec_errors.h"
#include "movietoolbox/errors.h"

namespace mtb {

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    /// Forgets every reference picture and pending output (before a sync sample).
    virtual void Flush() = 0;
    /// One sample in decode order (`sync`: a sync sample); nullptr/0 marks
    /// the end of the stream.
    virtual OSErr Send(const uint8_t* data, size_t size, int64_t pts, bool sync) = 0;
    /// The next picture, if one is ready: its time in *pts. The pixels are
    /// converted into `out` only when *pts >= wantPts (earlier ones are
    /// passed over cheaply). False when nothing is ready.
    virtual bool Receive(int64_t wantPts, ArgbFrame* out, int64_t* pts) = 0;
};

/// A decoder for `description`, or nullptr with noCodecErr when none knows
/// its format (badImageDescription when its fields make no sense).
std::unique_ptr<VideoDecoder> MakeVideoDecoder(const SampleDescription& description, OSErr* err);

/// Whether a decoder exists for the format, and its name (for listings).
bool HasVideoDecoder(OSType format);

// The engine's own decoders, by format.
std::unique_ptr<VideoDecoder> MakeRawDecoder(const SampleDescription& description, OSErr* err);
std::unique_ptr<VideoDecoder> MakeRleDecoder(const SampleDescription& description, OSErr* err);
std::unique_ptr<VideoDecoder> MakeJpegDecoder(const SampleDescription& description, OSErr* err);
std::unique_ptr<VideoDecoder> MakeLibavDecoder(const SampleDescription& description, OSErr* err);
bool LibavDecodes(OSType format);

/// A decoder for pictures that arrive whole (no inter frames): Decode()
/// fills the frame; Send/Receive hand it out once.
class IntraDecoder : public VideoDecoder {
public:
    void Flush() override { ready_ = false; }
    OSErr Send(const uint8_t* data, size_t size, int64_t pts, bool sync) override;
    bool Receive(int64_t wantPts, ArgbFrame* out, int64_t* pts) override;

protected:
    /// Decodes `data` into frame_ (which keeps the previous picture).
    virtual OSErr Decode(const uint8_t* data, size_t size) = 0;
    ArgbFrame frame_;

private:
    bool ready_ = false;
};

}  // namespace mtb
