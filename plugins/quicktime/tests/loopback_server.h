// The loopback HTTP servers of loopback_http.py as a test holds them: one
// port per mode, the request log, and the end of the servers when dropped.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace qttest {

class LoopbackServers {
public:
    // Serves the files of `root`; returns once every port listens.
    LoopbackServers(const std::string& script, const std::string& root, const std::string& log,
                    const std::vector<std::string>& modes)
        : log_(log), modes_(modes) {
        std::remove(log.c_str());
        std::FILE* touch = std::fopen(log.c_str(), "w");
        if (touch) std::fclose(touch);
        int out[2], in[2];
        if (pipe(out) || pipe(in)) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        std::vector<std::string> args = {"/usr/bin/python3", script, root, log};
        args.insert(args.end(), modes.begin(), modes.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        close(in[0]);
        input_ = in[1];
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);  // waits for the marker
        close(out[0]);
        std::istringstream words(line);
        std::string ready;
        words >> ready;
        if (ready != "READY") return;
        int port;
        while (words >> port) ports_.push_back(port);
    }
    ~LoopbackServers() {
        if (input_ >= 0) close(input_);  // the servers end when their input does
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    bool ok() const { return !ports_.empty(); }
    int port(size_t i) const { return i < ports_.size() ? ports_[i] : 0; }
    std::string url(size_t i, const std::string& file) const {
        const bool tls = i < modes_.size() && modes_[i] == "tls";
        return (tls ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port(i)) + "/" + file;
    }
    // Every request so far: "port method path range".
    std::vector<std::string> requests() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    size_t requestsTo(size_t i) const {
        size_t n = 0;
        for (const auto& l : requests()) n += l.rfind(std::to_string(port(i)) + " ", 0) == 0;
        return n;
    }

private:
    std::string log_;
    std::vector<std::string> modes_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::vector<int> ports_;
};

}  // namespace qttest
