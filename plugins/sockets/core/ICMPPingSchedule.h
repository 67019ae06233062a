// The timing of a ping run, apart from sockets and host code: which request
// goes out at which clock reading, which requests time out, and when the run
// is complete. Clock readings are 32-bit milliseconds that wrap; 0 is never a
// reading (it marks "not yet").
#pragma once
#include <cstdint>
#include <vector>

namespace tidewire {

class PingSchedule {
public:
    // What a run does; the ping object posts the events.
    class Sink {
    public:
        virtual ~Sink() = default;
        // Sends one request carrying `sequence`; false when it could not be
        // sent (the sink has reported why), which ends the run.
        virtual bool SendRequest(uint16_t sequence) = 0;
        virtual void Sent(int32_t id) = 0;
        virtual void Successful(int32_t id, int32_t milliseconds) = 0;
        virtual void Failed(int32_t id) = 0;
        virtual void Complete() = 0;
    };

    static constexpr int32_t kContinuous = -1;
    static constexpr uint32_t kFailedMark = 0xFFFFFFFFu;

    struct Slot {
        uint32_t sent = 0;   // clock when the request went out; 0: not yet
        uint32_t reply = 0;  // clock when its reply came; 0: none yet; kFailedMark: timed out
    };

    // Begins a new run of `count` requests; -1 is continuous mode and counts
    // below -1 run no request. False when the slots cannot be made.
    bool Start(int32_t count);
    void Stop() { running_ = false; }
    // Ends the run after a failure, with Complete.
    void Abort(Sink& sink);

    // One step at clock reading `now`: at most one request, then time-outs.
    void Advance(uint32_t now, int32_t interval, int32_t timeout, Sink& sink);
    // A reply carrying `sequence` that arrived at clock reading `now`. Only a
    // request still waiting for its outcome takes it.
    void Reply(uint16_t sequence, uint32_t now, Sink& sink);

    bool Running() const { return running_; }
    bool Continuous() const { return continuous_; }
    int32_t Sequence() const { return sequence_; }
    const std::vector<Slot>& Slots() const { return slots_; }

private:
    bool DueNow(uint32_t now, int32_t interval) const;
    void MoveAnchor(uint32_t now, int32_t interval);
    void Finish(Sink& sink);
    void AdvanceCounted(uint32_t now, int32_t interval, int32_t timeout, Sink& sink);
    void AdvanceContinuous(uint32_t now, int32_t interval, int32_t timeout, Sink& sink);

    std::vector<Slot> slots_;
    int32_t sequence_ = 0;  // requests sent in this run
    uint32_t anchor_ = 0;   // where the schedule of the next request starts; 0 before the first
    bool continuous_ = false;
    bool running_ = false;
};

}  // namespace tidewire
