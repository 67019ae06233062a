// Timer: Period (ms), Mode (0 off, 1 single, 2 multiple), Enabled, Reset and
// the Action event a host-code subclass implements; each Timer that is on is
// one timer of the host loop. App.DoEvents runs one turn of that loop.
#include "builtin_timer.h"

#include <algorithm>
#include <cstdint>

#include "builtin_classes.h"
#include "rbhost/message_loop.h"

namespace rbhost {
namespace {

constexpr int32_t kModeOff = 0, kModeSingle = 1, kModeMultiple = 2;

int gTimersOn = 0;  // host thread only

// The state dies with its object, and with it the loop timer: the loop's
// callback may borrow both.
struct TimerState : BuiltinState {
    HostObjectRecord* self = nullptr;
    int32_t period = 1000;
    int32_t mode = kModeOff;  // a new Timer is off until the program sets Mode
    bool enabled = true;
    platform::loop::HandleId handle = 0;

    ~TimerState() override { Disarm(); }

    bool on() const { return mode != kModeOff && enabled; }

    void Disarm() {
        if (!handle) return;
        HostLoop().remove(handle);
        handle = 0;
        --gTimersOn;
    }

    // Starts the count again from now when the timer is on.
    void Rearm() {
        Disarm();
        if (!on()) return;
        // Period 0 still waits one turn; the loop's repeat 0 would mean "once".
        const uint32_t ms = period > 0 ? static_cast<uint32_t>(period) : 1;
        handle = HostLoop().addTimer(ms, mode == kModeMultiple ? ms : 0, [this] { Fire(); });
        if (handle) ++gTimersOn;
    }

    void Fire() {
        Value me = Value::Object(Obj::Retain(self));  // Action may drop the last other reference
        if (mode == kModeSingle) {
            // The loop has already dropped a one-shot timer.
            handle = 0;
            --gTimersOn;
            mode = kModeOff;
        }
        for (ClassInfo* c = self->cls; c; c = c->super) {
            if (c->kind != ClassKind::Script) continue;
            auto h = c->scriptEvents.find("action");
            if (h == c->scriptEvents.end()) continue;
            std::vector<Value> none;
            h->second(me, none);
            return;
        }
    }
};

TimerState& StateOf(const Value& self) {
    auto* st = BuiltinOf<TimerState>(self.object());
    if (!st) Runtime::current().raise("NilObjectException", "not a Timer");
    return *st;
}

void AddConstant(ClassInfo* cls, const char* name, int32_t value) {
    ConstantInfo k;
    k.name = name;
    k.type.type = Type::Integer;
    k.declarationText = std::string(name) + " as Integer";
    k.valueText = std::to_string(value);
    cls->constants.push_back(std::move(k));
}

void RegisterTimer(Runtime::Impl& impl) {
    ClassInfo* cls = NewBuiltinClass(impl, "Timer", "Object");
    cls->initBuiltin = [](HostObjectRecord* o) {
        auto st = std::make_unique<TimerState>();
        st->self = o;
        o->builtin = std::move(st);
    };
    AddBuiltinProperty(
        cls, "Period as Integer", [](const Value& self) { return Value::Integer(StateOf(self).period); },
        [](const Value& self, Value v) {
            TimerState& st = StateOf(self);
            int64_t ms = v.asInt64();
            if (ms < 0) Runtime::current().raise("OutOfBoundsException", "Period " + std::to_string(ms) + " is below 0");
            if (st.period == ms) return;
            st.period = static_cast<int32_t>(ms);
            st.Rearm();
        });
    AddBuiltinProperty(
        cls, "Mode as Integer", [](const Value& self) { return Value::Integer(StateOf(self).mode); },
        [](const Value& self, Value v) {
            TimerState& st = StateOf(self);
            int64_t mode = v.asInt64();
            if (mode < kModeOff || mode > kModeMultiple)
                Runtime::current().raise("OutOfBoundsException", "Mode " + std::to_string(mode) + " is not 0, 1 or 2");
            if (st.mode == mode) return;
            st.mode = static_cast<int32_t>(mode);
            st.Rearm();
        });
    AddBuiltinProperty(
        cls, "Enabled as Boolean", [](const Value& self) { return Value::Boolean(StateOf(self).enabled); },
        [](const Value& self, Value v) {
            TimerState& st = StateOf(self);
            const bool enabled = v.asInt64() != 0;
            if (st.enabled == enabled) return;
            st.enabled = enabled;
            st.Rearm();
        });
    AddBuiltinMethod(cls, "Reset()", [](const Value& self, std::vector<Value>&) {
        StateOf(self).Rearm();
        return Value();
    });
    AddConstant(cls, "ModeOff", kModeOff);
    AddConstant(cls, "ModeSingle", kModeSingle);
    AddConstant(cls, "ModeMultiple", kModeMultiple);
}

void RegisterApp(Runtime::Impl& impl) {
    ClassInfo* cls = NewBuiltinClass(impl, "App", "Object");
    AddSharedMethod(cls, "DoEvents(milliseconds as Integer = 0)", [](const Value&, std::vector<Value>& args) {
        int64_t ms = args.empty() ? 0 : args[0].asInt64();
        RunHostEvents(ms > 0 ? static_cast<int>(std::min<int64_t>(ms, INT32_MAX)) : 0);
        return Value();
    });
}

}  // namespace

int TimersOn() { return gTimersOn; }

void RegisterTimerClasses(Runtime::Impl& impl) {
    RegisterTimer(impl);
    RegisterApp(impl);
}

}  // namespace rbhost
