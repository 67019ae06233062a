// A pseudo-terminal pair: the master is the console window's end, the slave
// the console's input and screen buffer.
#pragma once
#include <cstdint>
#include <string>

namespace platform::console {

class PtyPair {
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Opens both ends (close-on-exec, not a controlling terminal) with the
    // given size and the console's starting modes. False on failure.
    bool open(uint16_t columns, uint16_t rows);
    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& slaveName() const { return name_; }

    // Line input ↔ ICANON (and CR read as LF), echo ↔ ECHO, processed output
    // ↔ OPOST|ONLCR. Signals stay off: the console window sees Ctrl+C first.
    bool setModes(bool lineInput, bool echo, bool processedOutput);
    // The terminal's size as the kernel holds it.
    void size(uint16_t* columns, uint16_t* rows) const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

}  // namespace platform::console
