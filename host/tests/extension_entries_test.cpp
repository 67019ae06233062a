// The entries the host offers beyond the plug-in interface's list: found by
// name through the plug-ins' resolver, and what they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "builtin_memoryblock.h"
#include "internal.h"
#include "rbhost/runtime.h"

namespace {

using NewStringToFillFn = HostString (*)(int32_t length);
using ReachableFn = int32_t (*)(HostMemoryBlock);
using WrapFn = HostMemoryBlock (*)(void*);
using NewBlockFn = HostMemoryBlock (*)(int32_t);
using PtrFn = void* (*)(HostMemoryBlock);
using UnlockFn = void (*)(HostObject);

template <typename Fn>
Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(rbhost::ResolveHostEntry(name));
}

TEST(ExtensionEntries, StringToFillHasItsLengthRawBytesAndAnEnd) {
    rbhost::Runtime rt;
    auto toFill = reinterpret_cast<NewStringToFillFn>(rbhost::ResolveHostEntry("rbhostNewStringToFill"));
    ASSERT_NE(toFill, nullptr);
    for (int32_t n : {0, 1, 255, 256, 1 << 20}) {
        HostString s = toFill(n);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->length, n);
        EXPECT_EQ(s->encoding, rbsdk::kEncodingRawBytes);
        EXPECT_EQ(s->buffer[0], n > 255 ? 255 : n);
        EXPECT_EQ(s->buffer[n + 1], 0);
        EXPECT_EQ(s->refCount, 1);
        rbhost::ReleaseString(s);
    }
    EXPECT_EQ(toFill(-1), nullptr);
    EXPECT_EQ(rbhost::ResolveHostEntry("rbhostNoSuchEntry"), nullptr);
}

// Blocks of unknown size over memory the host knows reach to its end: the
// text of a string a plug-in holds, an object or string record. Other memory
// stays unknown.
TEST(ExtensionEntries, ReachableBytesOfBlocksOverKnownMemory) {
    rbhost::Runtime rt;
    const auto reachable = Entry<ReachableFn>("rbhostMemoryBlockReachableBytes");
    const auto wrap = Entry<WrapFn>("PtrToMemoryBlock");
    const auto newBlock = Entry<NewBlockFn>("newMemoryBlock");
    const auto ptr = Entry<PtrFn>("memoryBlockGetPtr");
    const auto unlock = Entry<UnlockFn>("REALUnlockObject");
    const auto lockString = Entry<void (*)(HostString)>("REALLockString");
    ASSERT_TRUE(reachable && wrap && newBlock && ptr && unlock && lockString);
    HostString text = rbhost::NewHostString("hello", 5, rbsdk::kEncodingUTF8);
    HostString passing = rbhost::NewHostString("passing", 7, rbsdk::kEncodingUTF8);
    lockString(text);  // held by a plug-in, as StringMemoryBlockZPX holds its string
    HostMemoryBlock sized = newBlock(10);
    HostObjectRecord* record = sized;  // an object record of the host
    const size_t recordBytes = (std::max(record->cls->objectSize, sizeof(HostObjectRecord)) + 15) / 16 * 16;
    uint64_t stack[4] = {};
    struct Case {
        void* address;
        int64_t expected;
    } cases[] = {
        {text->buffer + 1, 5},
        {text->buffer + 4, 2},
        {text->buffer + 6, 0},   // the zero byte after the text is no part of it
        {text->buffer, 6},       // the length byte and the text
        {record, static_cast<int64_t>(recordBytes)},
        {reinterpret_cast<char*>(record) + 8, static_cast<int64_t>(recordBytes) - 8},
        {text, 32},  // the string's record
        {passing->buffer + 1, -1},  // text no plug-in holds
        {static_cast<uint8_t*>(ptr(sized)) + 3, -1},  // a block's own bytes
        {stack, -1},
    };
    for (const Case& c : cases) {
        HostMemoryBlock b = wrap(c.address);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reachable(b), c.expected) << c.expected;
        unlock(b);
    }
    EXPECT_EQ(reachable(sized), 10);
    EXPECT_EQ(reachable(nullptr), 0);
    unlock(sized);
    rbhost::ReleaseString(text);
    rbhost::ReleaseString(text);
    rbhost::ReleaseString(passing);
}

// Host code's accessors on a block over a string stop at the text's end.
TEST(ExtensionEntries, AccessorsOfABlockOverAStringStopAtItsEnd) {
    rbhost::Runtime rt;
    HostString text = rbhost::NewHostString("abcd", 4, rbsdk::kEncodingUTF8);
    Entry<void (*)(HostString)>("REALLockString")(text);
    rbhost::Value block = rbhost::Value::Object(rbhost::Obj::Adopt(rbhost::WrapMemory(text->buffer + 1)));
    EXPECT_EQ(rt.callMethod(block, "Long", {rbhost::Value::Integer(0)}).asInteger(), 0x64636261);
    for (int32_t offset : {1, 4, 0x7FFFFF00, -1}) {
        EXPECT_THROW(rt.callMethod(block, "Long", {rbhost::Value::Integer(offset)}), rbhost::HostException) << offset;
        std::vector<rbhost::Value> at{rbhost::Value::Integer(offset)};
        EXPECT_THROW(rt.callSetter(block, "Long", at, rbhost::Value::Integer(1)), rbhost::HostException) << offset;
    }
    EXPECT_EQ(rt.getProperty(block, "Size").asInteger(), -1);  // the size stays unknown
    block = rbhost::Value();
    rbhost::ReleaseString(text);
    rbhost::ReleaseString(text);
}

}  // namespace
