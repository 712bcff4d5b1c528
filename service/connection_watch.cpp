#include "service/connection_watch.h"

#include <sys/socket.h>

#include <iterator>

namespace qrlogo::service {

struct ConnectionWatch::Connection {
    int socket = -1;
    std::list<Connection>::iterator self{};
    // Set while the connection waits for a request.
    bool waiting = false;
    std::list<Connection*>::iterator position{};
    Clock::time_point waitingSince{};
    bool answeredBefore = false;
    // Shut down by the watch; the library has not closed it yet.
    bool closing = false;
};

ConnectionWatch::ConnectionWatch(Clock::duration requestDeadline, std::size_t maxConnections)
    : m_requestDeadline(requestDeadline),
      m_maxConnections(maxConnections),
      m_deadlines([this] { KeepDeadlines(); }) {}

ConnectionWatch::~ConnectionWatch() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    m_deadlines.join();
}

// A socket number is only reused once the library has closed the socket, so an entry left by a
// connection it dropped unannounced (for want of memory) is replaced here.
void ConnectionWatch::Announced(int socket) {
    const std::lock_guard lock(m_mutex);
    m_announced[socket] = Clock::now();
}

void ConnectionWatch::Withdrawn(int socket) {
    const std::lock_guard lock(m_mutex);
    m_announced.erase(socket);
    if (m_open.empty() && m_announced.empty()) m_noneOpen.notify_all();
}

ConnectionWatch::Connection* ConnectionWatch::Opened(int socket) {
    const std::lock_guard lock(m_mutex);
    Clock::time_point accepted = Clock::now();
    if (const auto announced = m_announced.find(socket); announced != m_announced.end()) {
        accepted = announced->second;
        m_announced.erase(announced);
    }
    Connection& connection = m_open.emplace_back();
    connection.socket = socket;
    connection.self = std::prev(m_open.end());
    m_lastChange = Clock::now();
    StartWaiting(&connection, accepted);
    // The one waiting longest goes, never a connection whose request is being answered.
    if (m_open.size() > m_maxConnections) Close(m_waiting.front());
    return &connection;
}

void ConnectionWatch::RequestArrived(Connection* connection) {
    const std::lock_guard lock(m_mutex);
    StopWaiting(connection);
}

void ConnectionWatch::Answered(Connection* connection) {
    const std::lock_guard lock(m_mutex);
    if (connection->closing) return;
    connection->answeredBefore = true;
    if (m_draining) {
        Close(connection);
    } else {
        StartWaiting(connection, Clock::now());
    }
}

void ConnectionWatch::Closed(Connection* connection) {
    const std::lock_guard lock(m_mutex);
    StopWaiting(connection);
    m_open.erase(connection->self);
    m_lastChange = Clock::now();
    if (m_open.empty() && m_announced.empty()) m_noneOpen.notify_all();
}

void ConnectionWatch::Drain() {
    const std::lock_guard lock(m_mutex);
    m_draining = true;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        Connection* connection = *it++;
        if (connection->answeredBefore) Close(connection);
    }
}

bool ConnectionWatch::WaitUntilNoneOpen(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    return m_noneOpen.wait_until(lock, deadline,
                                 [this] { return m_open.empty() && m_announced.empty(); });
}

ConnectionWatch::Clock::duration ConnectionWatch::QuietFor() const {
    const std::lock_guard lock(m_mutex);
    if (!m_open.empty()) return {};
    return Clock::now() - m_lastChange;
}

// Sleeps until the oldest waiting connection's deadline, closes it when it is still waiting
// then, and so on; connections start waiting in the order of their deadlines. With none
// waiting it sleeps one deadline's length, which ends before that of any connection that starts
// waiting meanwhile (but for the moment between its accepting and its start), so the workers
// never need to wake it.
void ConnectionWatch::KeepDeadlines() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_waiting.empty()) {
            m_stopped.wait_for(lock, m_requestDeadline);
            continue;
        }
        Connection* oldest = m_waiting.front();
        const Clock::time_point due = oldest->waitingSince + m_requestDeadline;
        if (Clock::now() >= due) {
            Close(oldest);
        } else {
            m_stopped.wait_until(lock, due);
        }
    }
}

// Kept in the order of the time waited from, so the oldest is first: a connection answered
// just now goes last, one accepted a while ago may go before others. A request the library
// answers itself (a malformed one) is answered without having arrived, so the connection may
// still be waiting: it is moved, never listed twice.
void ConnectionWatch::StartWaiting(Connection* connection, Clock::time_point since) {
    StopWaiting(connection);
    connection->waitingSince = since;
    connection->waiting = true;
    auto later = m_waiting.end();
    while (later != m_waiting.begin() && (*std::prev(later))->waitingSince > since) --later;
    connection->position = m_waiting.insert(later, connection);
}

void ConnectionWatch::StopWaiting(Connection* connection) {
    if (!connection->waiting) return;
    m_waiting.erase(connection->position);
    connection->waiting = false;
}

// The socket stays open until the library closes it after Closed, which needs the lock held
// here, so the descriptor cannot belong to another connection yet.
void ConnectionWatch::Close(Connection* connection) {
    StopWaiting(connection);
    connection->closing = true;
    shutdown(connection->socket, SHUT_RDWR);
}

}  // namespace qrlogo::service
