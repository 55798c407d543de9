// ambrel-xpc-probe: a hostile client of the helper's socket, for the end-to-end tests.
//   inherit SOCKET EXECUTABLE   connects, then forks: the connecting process becomes EXECUTABLE (held
//                               stopped, so it stays what it became), and the child sends
//                               setChargingAllowed(false) on the connection it inherited. The child
//                               prints "closed" (no reply), "answered", "no answer" or "setup failed: …".
//   hold SOCKET                 connects, prints "connected", and waits to be killed.
//   flood SOCKET COUNT          connects COUNT times, one after the other, each time until the helper
//                               hangs up; prints "flooded" (or "answered" when one got a reply).

#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/XpcMessage.h"

#include <QtCore/QByteArray>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int say(const char* text, int status)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
    return status;
}

int connectTo(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || std::strlen(path) >= sizeof address.sun_path) return -1;
    std::strcpy(address.sun_path, path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
    return fd;
}

std::string executableOf(pid_t pid)
{
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The state letter of /proc/PID/stat ('T' stopped), or 0.
char stateOf(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return 0;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* end = read ? std::strrchr(line, ')') : nullptr;
    return end && end[1] == ' ' ? end[2] : 0;
}

template <typename Condition> bool within(std::chrono::milliseconds limit, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::sched_yield();
    }
    return true;
}

int inherit(const char* socketPath, const char* executable)
{
    char resolved[PATH_MAX];
    if (!::realpath(executable, resolved)) return say("setup failed: no such executable", 2);
    const int fd = connectTo(socketPath);
    if (fd < 0) return say("setup failed: cannot connect", 2);
    const QByteArray frame = platform::encodeXpcMessage(
        {1, platform::XpcMessage::Kind::call, static_cast<std::int32_t>(helperproto::Method::setChargingAllowed),
         platform::Value::Array{platform::Value(false)}});
    std::fflush(stdout);

    const pid_t connector = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return say("setup failed: cannot fork", 2);
    if (child > 0) {
        ::execl(resolved, resolved, "--helper", "--help", static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // The connector must be the registered program, and stay it, before the child speaks.
    if (!within(std::chrono::seconds(5), [&] { return executableOf(connector) == resolved; }))
        return say("setup failed: the connector did not become the executable", 2);
    ::kill(connector, SIGSTOP);
    if (!within(std::chrono::seconds(5), [&] { return stateOf(connector) == 'T'; }) ||
        executableOf(connector) != resolved)
        return say("setup failed: the connector did not stop as the executable", 2);

    if (::write(fd, frame.constData(), static_cast<std::size_t>(frame.size())) != frame.size())
        return say("closed", 0); // refused before the call was even taken
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return say("no answer", 0);
    char byte = 0;
    return say(::read(fd, &byte, 1) > 0 ? "answered" : "closed", 0);
}

int hold(const char* socketPath)
{
    if (connectTo(socketPath) < 0) return say("setup failed: cannot connect", 2);
    say("connected", 0);
    for (;;)
        ::pause();
}

int flood(const char* socketPath, int count)
{
    for (int i = 0; i < count; ++i) {
        const int fd = connectTo(socketPath);
        if (fd < 0) return say("setup failed: cannot connect", 2);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return say("no answer", 0);
        char byte = 0;
        if (::read(fd, &byte, 1) > 0) return say("answered", 0);
        ::close(fd);
    }
    return say("flooded", 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "inherit") == 0) return inherit(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return hold(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "flood") == 0) return flood(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: ambrel-xpc-probe inherit SOCKET EXECUTABLE | hold SOCKET | flood SOCKET COUNT\n");
    return 2;
}
