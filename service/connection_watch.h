#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace qrlogo::service {

// Every open connection of the server, and the ones among them waiting for a request, oldest
// first. A connection whose request has not arrived whole within the deadline is closed, however
// steadily its bytes trickle in; and beyond the connection limit, the connection waiting longest
// is closed to make room for the new one, so slow or silent clients never lock out a client that
// sends its request at once. Connections are closed by shutting their socket down: the library
// sees the end of the stream and closes them itself.
//
// The server's callbacks report each connection's steps from the workers; a thread of its own
// keeps the deadlines.
class ConnectionWatch {
public:
    using Clock = std::chrono::steady_clock;
    struct Connection;

    ConnectionWatch(Clock::duration requestDeadline, std::size_t maxConnections);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // The connection on `socket` was accepted and handed to the library, which reports it
    // Opened a little later from one of its workers; or, when it refused it at once, Withdrawn.
    void Announced(int socket);
    void Withdrawn(int socket);
    // The library serves the connection on `socket`; it has waited for its first request since
    // it was accepted, so connections keep the order they came in even when the workers start
    // them in another. The result identifies it in the calls below until Closed.
    Connection* Opened(int socket);
    // Its request has arrived whole: no deadline until it is answered.
    void RequestArrived(Connection* connection);
    // Its request is answered; it waits for the next one from now, or is closed while draining.
    void Answered(Connection* connection);
    // The library has closed it (it closes the socket after this returns).
    void Closed(Connection* connection);

    // From now on, connections are closed as soon as they have no request under way: at once
    // those waiting after an answer, the others when answered. One waiting for its first
    // request keeps its deadline, since its request may be on its way.
    void Drain();
    // Waits until no connection is open or announced, or `deadline` has passed; true when none
    // is. A connection the library drops between the two (for want of memory) is waited for
    // until the deadline.
    bool WaitUntilNoneOpen(Clock::time_point deadline);

    // How long no connection has been open; zero while one is.
    Clock::duration QuietFor() const;

private:
    void KeepDeadlines();
    void StartWaiting(Connection* connection, Clock::time_point since);
    void StopWaiting(Connection* connection);
    void Close(Connection* connection);

    const Clock::duration m_requestDeadline;
    const std::size_t m_maxConnections;

    mutable std::mutex m_mutex;
    // Signalled to end the deadline thread.
    std::condition_variable m_stopped;
    // Signalled when the last connection has closed.
    std::condition_variable m_noneOpen;
    std::list<Connection> m_open;
    std::list<Connection*> m_waiting;  // oldest first
    // When each announced connection was accepted, by socket.
    std::unordered_map<int, Clock::time_point> m_announced;
    Clock::time_point m_lastChange = Clock::now();
    bool m_draining = false;
    bool m_stopping = false;
    std::thread m_deadlines;
};

}  // namespace qrlogo::service
