#pragma once

#include <sys/socket.h>

#include <functional>
#include <string>
#include <thread>

#include "service/listen_address.h"

namespace qrlogo::service {

// A listening socket bound to `address` with `backlog` pending connections, or -1 with the
// reason in `error`.
int ListenOn(const ListenAddress& address, int backlog, std::string& error);

// Accepts the connections of a listening socket on a thread of its own and hands each to
// `take`. The HTTP library could accept them itself, but it cannot stop accepting while its
// workers are busy without risking its own abort, and a stop must leave the connections
// already made to be answered.
class Acceptor {
public:
    using Take = std::function<void(int socket, const sockaddr* address, socklen_t length)>;

    // Owns `listening` from here on.
    Acceptor(int listening, Take take);
    // Stops, taking nothing more.
    ~Acceptor();
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;

    // Ends the accepting; with `takeQueued`, first hands on the connections the kernel has
    // completed meanwhile, whose clients are waiting for an answer. Then closes the socket, so
    // later clients are refused. Once is enough; later calls do nothing.
    void Stop(bool takeQueued);

private:
    void Run();
    // Accepts until nothing is queued; false when accepting fails otherwise.
    bool TakeQueued();

    int m_listening;
    int m_wake;
    Take m_take;
    std::thread m_thread;
};

}  // namespace qrlogo::service
