// Positions in a program and the errors that name them.
#pragma once
#include <stdexcept>
#include <string>

namespace rblang {

struct Pos {
    int line = 0;
    int col = 0;
};

// A parse, binding or fatal run-time error at a place in the program.
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, Pos pos, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(pos.line) + ":" +
                             std::to_string(pos.col) + ": error: " + message),
          pos_(pos), message_(message) {}
    Pos pos() const { return pos_; }
    const std::string& message() const { return message_; }

private:
    Pos pos_;
    std::string message_;
};

}  // namespace rblang
