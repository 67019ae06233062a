// WindowsConsoleZPX from outside: tmux shows the console through
// rb_console_relay, types keys and Ctrl+C into it, and reads its title and
// size; signals sent to rbhost become control events, and the exit status
// says whether the program's answer let it live.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rbtest/run_command.h"

extern char** environ;

namespace {

const std::string kBuild = std::getenv("RB_BUILD_DIR");
const std::string kProgram = std::string(std::getenv("RB_SOURCE_DIR")) + "/plugins/windows/tests/console_relay.rbs";

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Run(const std::string& cmd) { return rbtest::CommandOutput(cmd + " 2>&1"); }

template <typename Pred>
bool WaitUntil(Pred done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A scratch folder and an rbhost running the driven program, its output in a
// file and its console's relay socket in the folder.
class Driven {
public:
    explicit Driven(const std::vector<std::string>& args) {
        char dir[] = "/tmp/rbconsole.XXXXXX";
        dir_ = ::mkdtemp(dir);
        output_ = dir_ + "/out.txt";
        setenv("RB_CONSOLE_RELAY", relay().c_str(), 1);
        std::vector<std::string> argv = {kBuild + "/bin/rbhost", "run", "--plugins", kBuild + "/plugins", kProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        unsetenv("RB_CONSOLE_RELAY");
    }
    ~Driven() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        Run("rm -rf '" + dir_ + "'");
    }
    std::string relay() const { return dir_ + "/relay.sock"; }
    std::string dir() const { return dir_; }
    std::string output() const { return Slurp(output_); }
    bool printed(const std::string& text) const {
        return WaitUntil([&] { return output().find(text) != std::string::npos; });
    }
    void signal(int sig) const { ::kill(pid_, sig); }
    int wait() {
        int status = -1;
        for (int i = 0; i < 400 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        waited_ = true;
        return status;
    }
    pid_t pid() const { return pid_; }

private:
    std::string dir_, output_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

// A tmux server of our own showing the relay in a 100 × 30 pane.
class Tmux {
public:
    explicit Tmux(const Driven& d) : tmux_("tmux -S '" + d.dir() + "/tmux.sock' -f /dev/null ") {
        Run(tmux_ + "new-session -d -x 100 -y 30 '" + kBuild + "/bin/rb_console_relay " + d.relay() + "'");
    }
    ~Tmux() { Run(tmux_ + "kill-server"); }
    std::string pane() const { return Run(tmux_ + "capture-pane -p"); }
    std::string title() const { return Run(tmux_ + "display-message -p '#{pane_title}'"); }
    void keys(const std::string& keys) const { Run(tmux_ + "send-keys " + keys); }
    bool shows(const std::string& text) const {
        return WaitUntil([&] { return pane().find(text) != std::string::npos; });
    }

private:
    std::string tmux_;
};

TEST(ConsoleInTmux, KeysCtrlCTitleAndSizeCrossTheRelay) {
    Driven program({"keys"});
    ASSERT_GT(program.pid(), 0);
    Tmux tmux(program);
    ASSERT_TRUE(tmux.shows("ready>")) << tmux.pane();
    EXPECT_TRUE(WaitUntil([&] { return tmux.title() == "relay title\n"; })) << tmux.title();
    tmux.keys("'hello there' Enter");
    ASSERT_TRUE(program.printed("width: ")) << program.output();
    EXPECT_TRUE(tmux.shows("ready> hello there")) << tmux.pane();  // echoed by the console
    ASSERT_TRUE(tmux.shows("press Ctrl+C>")) << tmux.pane();
    tmux.keys("C-c");
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.output(), "read: hello there\\r\\n\nwidth: 100\nControlC\nafter Ctrl+C: []\n");
}

TEST(ConsoleSignals, EachSignalIsAControlEventAndTheAnswerDecidesTheExit) {
    struct Case {
        int signal;
        const char* answer;
        const char* event;
        bool lives;  // else the signal ends rbhost
    } cases[] = {
        {SIGINT, "yes", "ControlC", true},     {SIGINT, "no", "ControlC", false},
        {SIGQUIT, "yes", "ControlBreak", true}, {SIGQUIT, "no", "ControlBreak", false},
        {SIGHUP, "yes", "UserClose", false},   {SIGTERM, "yes", "Shutdown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " answered " + c.answer);
        Driven program({"signal", c.answer});
        ASSERT_TRUE(program.printed("waiting\n")) << program.output();
        program.signal(c.signal);
        const int status = program.wait();
        const std::string out = program.output();
        EXPECT_EQ(out.rfind(std::string("waiting\n") + c.event + "\n", 0), 0u) << out;
        if (c.lives) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_NE(out.find("survived"), std::string::npos) << out;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
    }
}

}  // namespace
