// The pty pair: posix_openpt, grantpt, unlockpt, and the slave's termios.
#include "pty_pair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform::console {

PtyPair::~PtyPair() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

bool PtyPair::open(uint16_t columns, uint16_t rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return false;
    char name[128];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0)
        return false;
    name_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return false;
    winsize ws{};
    ws.ws_col = columns;
    ws.ws_row = rows;
    ::ioctl(master_, TIOCSWINSZ, &ws);
    return setModes(true, true, true);
}

bool PtyPair::setModes(bool lineInput, bool echo, bool processedOutput) {
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) return false;
    t.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
    t.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF);
    t.c_oflag &= ~(OPOST | ONLCR);
    if (lineInput) {
        t.c_lflag |= ICANON;
        t.c_iflag |= ICRNL;
    }
    if (echo) t.c_lflag |= ECHO | ECHOE | ECHOK;
    if (processedOutput) t.c_oflag |= OPOST | ONLCR;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return ::tcsetattr(slave_, TCSANOW, &t) == 0;
}

void PtyPair::size(uint16_t* columns, uint16_t* rows) const {
    winsize ws{};
    if (::ioctl(master_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) ws.ws_col = 80, ws.ws_row = 25;
    *columns = ws.ws_col;
    *rows = ws.ws_row;
}

}  // namespace platform::console
