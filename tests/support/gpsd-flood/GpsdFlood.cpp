// A listener on gpsd's port that answers every client with a flood instead of gpsd's replies, for
// tests and benchmarks that run it where nothing else sees the port (a network namespace of their
// own). It says "listening" on standard output once it listens and "connected" for each client; it
// runs until it is ended.
//
//   GpsdFlood line [device]     one line that never ends
//   GpsdFlood json [device]     one JSON object that never closes
//   GpsdFlood devices [device]  the answer to "?DEVICES;": 100 000 devices, the given one first
//   GpsdFlood replies [device]  JSON objects of a class nobody asks for, without end

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned short GpsdPort = 2947;
constexpr int DeviceCount = 100000;

bool sendAll(int socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        sent += std::size_t(written);
    }
    return true;
}

// Waits for the client's "?DEVICES;" line; false when it goes away first.
bool awaitRequest(int socket)
{
    std::string received;
    char buffer[256];
    while (received.find('\n') == std::string::npos) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        received.append(buffer, std::size_t(got));
    }
    return true;
}

void serve(int socket, const std::string& mode, const std::string& device)
{
    const std::string entry = "{\"class\":\"DEVICE\",\"path\":\"" + device + "\",\"driver\":\"NMEA0183\"}";
    if (mode == "line") {
        const std::string chunk(64 * 1024, 'x');
        while (sendAll(socket, chunk)) { }
    } else if (mode == "json") {
        std::string chunk;
        while (chunk.size() < 64 * 1024) {
            chunk += entry + ',';
        }
        if (sendAll(socket, "{\"class\":\"DEVICES\",\"devices\":[")) {
            while (sendAll(socket, chunk)) { }
        }
    } else if (mode == "devices") {
        if (awaitRequest(socket)) {
            std::string reply = "{\"class\":\"DEVICES\",\"devices\":[" + entry;
            for (int i = 1; i < DeviceCount; ++i) {
                reply += ",{\"class\":\"DEVICE\",\"path\":\"/dev/ttyFLOOD" + std::to_string(i) + "\"}";
            }
            reply += "]}\n";
            sendAll(socket, reply);
            // Holds the connection as gpsd would.
            char buffer[256];
            while (::recv(socket, buffer, sizeof buffer, 0) > 0) { }
        }
    } else {
        std::string chunk;
        while (chunk.size() < 64 * 1024) {
            chunk += "{\"class\":\"TPV\",\"device\":\"" + device + "\",\"mode\":1}\n";
        }
        while (sendAll(socket, chunk)) { }
    }
    ::close(socket);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s line|json|devices|replies [device]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const std::string device = argc > 2 ? argv[2] : "/dev/ttyFLOOD0";
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(GpsdPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 16) != 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", GpsdPort, std::strerror(errno));
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            std::printf("connected\n");
            std::fflush(stdout);
            std::thread(serve, client, mode, device).detach();
        } else if (errno != EINTR) {
            return 1;
        }
    }
}
