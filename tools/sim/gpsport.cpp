// The simulator's GPS port: a raw 8N1 serial device or a pseudo-terminal whose bytes reach the
// unit's GPS port as they arrive, and which receives the bytes the firmware sends.
#include "gpsport.h"

#include "platform/host/headless/hostunit.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The one open port, shared by both open functions and the poll; while it is -1 the poll does
// nothing.
int s_fd = -1;
size_t s_sentWritten = 0;

// Gives 0 for a rate outside the list, which gpsport_openTty turns into an error before it opens
// the device.
speed_t speedOf(int baud) {
    switch (baud) {
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return 0;
    }
}

void makeRaw(int fd, speed_t speed) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // CSIZE is a field of several bits, so it is cleared before CS8 goes in; with PARENB and
    // CSTOPB off this gives 8N1.
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
    t.c_cflag |= CS8;
    if (speed) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    tcsetattr(fd, TCSANOW, &t);
}

} // namespace

std::string gpsport_openTty(const std::string &device, int baud) {
    speed_t speed = speedOf(baud);
    if (speed == 0) return "unsupported baud rate " + std::to_string(baud);
    // O_NONBLOCK keeps the read and write in gpsport_poll from stalling the pump.
    s_fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (s_fd < 0) return device + ": " + std::strerror(errno);
    makeRaw(s_fd, speed);
    return "";
}

std::string gpsport_openPty(std::string &name) {
    s_fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (s_fd < 0 || grantpt(s_fd) != 0 || unlockpt(s_fd) != 0)
        return std::string("pseudo-terminal: ") + std::strerror(errno);
    name = ptsname(s_fd);
    makeRaw(s_fd, 0);
    return "";
}

void gpsport_poll() {
    if (s_fd < 0) return;
    char buffer[512];
    ssize_t got = read(s_fd, buffer, sizeof buffer);
    if (got > 0) host_gpsFeed(std::string(buffer, static_cast<size_t>(got)), host_elapsedMs());
    const std::string &sent = host_gpsSent();
    // Only the tail not yet written goes out: if the device takes 60 of 100 bytes, the count
    // stands at 60 and the next poll offers the other 40.
    if (sent.size() > s_sentWritten) {
        ssize_t put = write(s_fd, sent.data() + s_sentWritten, sent.size() - s_sentWritten);
        if (put > 0) s_sentWritten += static_cast<size_t>(put);
    }
}
