// Classes whose superclass comes from another plug-in: both load orders give
// the same classes, layouts and results, and a superclass that never loads is
// a clear error at first use. Each order runs in a child process, because a
// plug-in keeps its resolver and records for the life of the process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "internal.h"
#include "rbhost/runtime.h"

using rbhost::Value;

namespace {

constexpr const char* kBase = "ZPXHostBaseTestPlugin";
constexpr const char* kSub = "ZPXHostSubTestPlugin";

int Int(rbhost::Runtime& rt, const Value& o, const char* member, std::vector<Value> args = {}) {
    return rt.callMethod(o, member, args).asInteger();
}

// What a host sees after loading the plug-ins in `order`, one fact a line.
std::string Transcript(const std::vector<std::string>& order) {
    std::ostringstream out;
    rbhost::Options options;
    options.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/testplugins";
    rbhost::Runtime rt(options);
    for (const auto& p : order) rt.loadPlugin(p);
    for (const char* name : {"ShapeBaseZPX", "ShapeSubZPX", "ShapeLeafZPX", "OrphanZPX"}) {
        rbhost::ClassInfo* c = rt.findClass(name);
        out << name << " super=" << (c && c->super ? c->super->name : "-") << " offset=" << (c ? c->dataOffset : 0)
            << " size=" << (c ? c->objectSize : 0) << "\n";
    }
    for (int i = 0; i < 3; ++i) out << "recorded offset " << i << "=" << rt.callGlobal("ShapeOffsetZPX", {Value::Integer(i)}).asInteger() << "\n";

    Value sub = rt.newObject("ShapeSubZPX");
    out << "sub weight=" << rt.getProperty(sub, "Weight").asInteger() << " scale=" << rt.getProperty(sub, "Scale").asInteger()
        << " measure=" << Int(rt, sub, "Measure", {Value::Integer(5)}) << "\n";
    rt.setProperty(sub, "Weight", Value::Integer(3));
    rt.setProperty(sub, "Scale", Value::Integer(10));
    out << "sub after set weight=" << rt.getProperty(sub, "Weight").asInteger()
        << " measure=" << Int(rt, sub, "Measure", {Value::Integer(5)}) << " calls=" << rt.getProperty(sub, "Calls").asInteger()
        << " doubled=" << Int(rt, sub, "Doubled", {Value::Integer(4)}) << "\n";

    Value leaf = rt.newObject("ShapeLeafZPX");
    out << "leaf bonus=" << rt.getProperty(leaf, "Bonus").asInteger() << " weight=" << rt.getProperty(leaf, "Weight").asInteger()
        << " measure=" << Int(rt, leaf, "Measure", {Value::Integer(1)}) << "\n";
    Value base = rt.newObject("ShapeBaseZPX");
    out << "base measure=" << Int(rt, base, "Measure", {Value::Integer(1)}) << "\n";

    // Host code below the plug-in subclass implements the event itself: the
    // nearest implementation wins.
    rbhost::ScriptClassSpec heavyClass;
    heavyClass.name = "HeavyShape";
    heavyClass.superName = "ShapeSubZPX";
    heavyClass.events.push_back({"Weigh(x as Integer) as Integer",
                           [](const Value&, std::vector<Value>& a) { return Value::Integer(a[0].asInteger() + 1); }});
    rt.defineClass(std::move(heavyClass));
    Value heavy = rt.newObject("HeavyShape");
    out << "host subclass measure=" << Int(rt, heavy, "Measure", {Value::Integer(4)}) << "\n";

    try {
        rt.newObject("OrphanZPX");
        out << "orphan created\n";
    } catch (const rbhost::CallError& e) {
        out << "orphan: " << e.what() << "\n";
    }
    return out.str();
}

// Runs Transcript in a child; its text, or what went wrong.
std::string InChild(const std::vector<std::string>& order) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string text;
        try {
            text = Transcript(order);
        } catch (const std::exception& e) {
            text = std::string("failed: ") + e.what();
        }
        ssize_t n = write(fds[1], text.data(), text.size());
        _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "\nchild ended badly";
    return text;
}

TEST(CrossPluginClasses, BothLoadOrdersGiveTheSameClassesAndResults) {
    const std::string superFirst = InChild({kBase, kSub});
    const std::string subFirst = InChild({kSub, kBase});
    EXPECT_EQ(superFirst, subFirst);
    // Weigh is the subclass's event instance (x * weight), scaled by the base.
    for (const char* fact : {"ShapeSubZPX super=ShapeBaseZPX", "ShapeLeafZPX super=ShapeSubZPX",
                             "sub weight=7 scale=2 measure=70\n", "sub after set weight=3 measure=150 calls=2 doubled=8\n",
                             "leaf bonus=1000 weight=7 measure=14\n", "base measure=-1\n", "host subclass measure=10\n",
                             "orphan: class OrphanZPX cannot be used: its superclass NeverLoadedBaseZPX was never registered\n",
                             "recorded offset 2=0\n"})
        EXPECT_NE(superFirst.find(fact), std::string::npos) << fact << "\nin:\n" << superFirst;
    // Every laid-out class's instance data follows its superclass's.
    EXPECT_EQ(superFirst.find("recorded offset 0=0\n"), std::string::npos) << superFirst;
    EXPECT_EQ(superFirst.find("recorded offset 1=0\n"), std::string::npos) << superFirst;
}

TEST(CrossPluginClasses, WithoutTheSuperclassPluginTheClassesWaitAndSayWhy) {
    const std::string text = InChild({kSub});
    EXPECT_NE(text.find("failed: class ShapeSubZPX cannot be used: its superclass ShapeBaseZPX was never registered"),
              std::string::npos)
        << text;
}

}  // namespace
