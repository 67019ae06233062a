// A reference-counted object: one reference after construction; the last
// Release destroys it.
#pragma once
#include <cstdint>

namespace tidewire {

class BaseObject {
public:
    BaseObject() = default;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    void Retain() { ++refCount_; }
    void Release();
    uint32_t RefCount() const { return refCount_; }

protected:
    virtual ~BaseObject() = default;

private:
    uint32_t refCount_ = 1;
};

}  // namespace tidewire
