/*
 * Runs a TCP server on the loopback address, on its own thread, that accepts each connection,
 * counts it and closes it at once. The constructor binds port 0 and reads the chosen port back
 * with getsockname before it starts Serve. The destructor sets m_stop, then joins the thread, then
 * closes the socket. ConnectOnce dials that port from the caller's thread.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/engine/loopback_server.h"

namespace praxora::testing {

LoopbackServer::LoopbackServer() {
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so parallel test runs never clash.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Port() stays 0 when the server could not listen; the test checks it first.
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(m_socket, 16) == 0 &&
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    m_stop = true;
    m_thread.join();
    close(m_socket);
}

void LoopbackServer::Serve() {
    while (!m_stop) {
        pollfd waiting{m_socket, POLLIN, 0};
        // The 50 ms timeout bounds how long the destructor's join waits after m_stop is set.
        if (poll(&waiting, 1, 50) > 0) {
            const int client = accept(m_socket, nullptr, nullptr);
            if (client >= 0) {
                ++m_connections;
                close(client);
            }
        }
    }
}

bool LoopbackServer::ConnectOnce() const {
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    const bool connected =
        connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return connected;
}

}  // namespace praxora::testing
