// The timing of a ping run: requests, time-outs and completion by clock reading.
#include "core/ICMPPingSchedule.h"

#include <cstddef>
#include <new>

namespace tidewire {
namespace {

int32_t Since(uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then); }

bool Known(const PingSchedule::Slot& s) { return s.reply != 0; }
bool Waiting(const PingSchedule::Slot& s) { return s.sent != 0 && s.reply == 0; }

}  // namespace

bool PingSchedule::Start(int32_t count) {
    running_ = false;
    continuous_ = count == kContinuous;
    const size_t slotCount = continuous_ ? 1 : count > 0 ? static_cast<size_t>(count) : 0;
    std::vector<Slot> fresh;
    try {
        fresh.resize(slotCount);
    } catch (const std::bad_alloc&) {
        slots_.clear();
        return false;
    }
    slots_ = std::move(fresh);
    sequence_ = 0;
    anchor_ = 0;
    running_ = true;
    return true;
}

void PingSchedule::Finish(Sink& sink) {
    running_ = false;
    sink.Complete();
}

void PingSchedule::Abort(Sink& sink) { Finish(sink); }

bool PingSchedule::DueNow(uint32_t now, int32_t interval) const {
    return anchor_ == 0 || Since(now, anchor_) > interval;
}

// The schedule stays anchor + k * interval, so one late poll does not shift
// every later request.
void PingSchedule::MoveAnchor(uint32_t now, int32_t interval) {
    anchor_ = anchor_ == 0 ? now : anchor_ + static_cast<uint32_t>(interval);
    if (anchor_ == 0) anchor_ = 1;
}

void PingSchedule::Advance(uint32_t now, int32_t interval, int32_t timeout, Sink& sink) {
    if (!running_) return;
    if (continuous_)
        AdvanceContinuous(now, interval, timeout, sink);
    else
        AdvanceCounted(now, interval, timeout, sink);
}

void PingSchedule::AdvanceCounted(uint32_t now, int32_t interval, int32_t timeout, Sink& sink) {
    const auto slotCount = static_cast<int32_t>(slots_.size());
    if (sequence_ < slotCount && DueNow(now, interval)) {
        MoveAnchor(now, interval);
        sequence_ += 1;
        if (!sink.SendRequest(static_cast<uint16_t>(sequence_))) return Finish(sink);
        slots_[sequence_ - 1].sent = now;
        sink.Sent(sequence_);
    } else if (sequence_ == slotCount) {
        bool allKnown = true;
        for (const Slot& s : slots_) allKnown = allKnown && Known(s);
        if (allKnown) return Finish(sink);
    }
    for (int32_t i = 0; i < sequence_; ++i) {
        Slot& s = slots_[i];
        if (Waiting(s) && Since(now, s.sent) > timeout) {
            s.reply = kFailedMark;
            sink.Failed(i + 1);
        }
    }
}

void PingSchedule::AdvanceContinuous(uint32_t now, int32_t interval, int32_t timeout, Sink& sink) {
    Slot& s = slots_[0];
    if (s.sent == 0) {
        if (!DueNow(now, interval)) return;
        MoveAnchor(now, interval);
        sequence_ += 1;  // each request carries its own number, so a late reply is not taken for a newer one
        if (!sink.SendRequest(static_cast<uint16_t>(sequence_))) return Finish(sink);
        s.sent = now;
        sink.Sent(1);
    } else if (s.reply == 0 && Since(now, s.sent) > timeout) {
        s = Slot{};
        sink.Failed(1);
    }
}

void PingSchedule::Reply(uint16_t sequence, uint32_t now, Sink& sink) {
    if (!running_) return;
    if (continuous_) {
        Slot& s = slots_[0];
        if (Waiting(s) && sequence == static_cast<uint16_t>(sequence_)) {
            const int32_t ms = Since(now, s.sent);
            s = Slot{};  // the next request follows on the schedule
            sink.Successful(1, ms);
        }
        return;
    }
    // Sequence numbers are 16 bits on the wire; a long run reuses them.
    for (int64_t i = (sequence == 0 ? 65536 : sequence) - 1; i < sequence_; i += 65536) {
        Slot& s = slots_[static_cast<size_t>(i)];
        if (!Waiting(s)) continue;
        s.reply = now;
        sink.Successful(static_cast<int32_t>(i + 1), Since(now, s.sent));
        return;
    }
}

}  // namespace tidewire
