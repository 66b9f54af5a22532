/*
 * Runs httplib's per-connection handling behind its own request reader, which enforces input
 * limits before httplib sees a request. RequestReader reads each request whole into
 * ConnectionStream's buffer and rewrites chunked or unframed bodies to a plain Content-Length. On
 * a violation it swaps the request for a bodiless head and records the cause in a thread-local
 * fault that take_input_fault hands to routing. process_and_close_socket then lets httplib process
 * the buffer while holding a worker slot, skips whatever httplib left unread, and lingers before
 * closing a refused connection.
 */
#include "sandbox/guarded_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sandbox {

namespace {

using Clock = std::chrono::steady_clock;

// This is per thread because each connection runs on its own thread. The reader sets it, and
// process_and_close_socket clears it after each request.
thread_local InputFault t_fault = InputFault::none;

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Removes only spaces and tabs, plus a trailing CR, unlike the CORS trimmer, which removes all
// whitespace.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Retries when a signal interrupts poll; the result is positive when ready, 0 on timeout and
// negative on error.
int poll_for(socket_t sock, short events, int timeout_ms) {
    pollfd p{sock, events, 0};
    int rc = 0;
    do {
        rc = ::poll(&p, 1, timeout_ms);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// Clamped to 0 to 60000 ms, so a past deadline polls without waiting and poll never gets a
// negative, that is unlimited, timeout.
int milliseconds_until(Clock::time_point t) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Leaves ip and port untouched when the lookup fails; for an address family other than IPv4 or
// IPv6, ip becomes empty and port stays as it was.
void address_of(socket_t sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                  : getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// The connection as httplib reads it: bytes the reader already took from the socket come first.
class ConnectionStream : public httplib::Stream {
  public:
    ConnectionStream(socket_t sock, int read_timeout_ms, int write_timeout_ms)
        : m_sock(sock), m_read_timeout_ms(read_timeout_ms), m_write_timeout_ms(write_timeout_ms) {}

    // Buffered bytes count as readable without polling, since otherwise a request already held in
    // the buffer would wait for new socket data.
    bool is_readable() const override {
        return m_pos < m_buffer.size() || poll_for(m_sock, POLLIN, m_read_timeout_ms) > 0;
    }
    bool is_writable() const override { return poll_for(m_sock, POLLOUT, m_write_timeout_ms) > 0; }

    // Serves buffered bytes first and reads the socket directly once the buffer is used up; a poll
    // timeout returns -1.
    ssize_t read(char* ptr, size_t size) override {
        if (m_pos < m_buffer.size()) {
            std::size_t n = std::min(size, m_buffer.size() - m_pos);
            std::copy_n(m_buffer.data() + m_pos, n, ptr);
            m_pos += n;
            return static_cast<ssize_t>(n);
        }
        if (poll_for(m_sock, POLLIN, m_read_timeout_ms) <= 0) return -1;
        return recv_some(ptr, size);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n = 0;
        do {
            // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; send may write fewer
            // bytes than asked, and the count sent is returned.
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address_of(m_sock, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address_of(m_sock, false, ip, port);
    }
    socket_t socket() const override { return m_sock; }

    // data means bytes were appended; closed covers both an orderly close by the peer and a recv
    // error.
    enum class Fill { data, closed, timeout };

    // Appends what the socket has to the buffer, waiting until `until` at most.
    Fill fill(Clock::time_point until) {
        // One poll and at most one recv of up to 16384 bytes per call; callers loop until they
        // have enough.
        if (poll_for(m_sock, POLLIN, milliseconds_until(until)) <= 0) return Fill::timeout;
        char chunk[16384];
        ssize_t n = recv_some(chunk, sizeof(chunk));
        if (n <= 0) return Fill::closed;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return Fill::data;
    }

    // Handed out by reference so RequestReader can rewrite the buffer and move the read position.
    std::string& buffer() { return m_buffer; }
    std::size_t& position() { return m_pos; }
    int read_timeout_ms() const { return m_read_timeout_ms; }

  private:
    ssize_t recv_some(char* ptr, std::size_t size) {
        ssize_t n = 0;
        do {
            n = ::recv(m_sock, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    socket_t m_sock;
    int m_read_timeout_ms;
    int m_write_timeout_ms;
    std::string m_buffer;
    std::size_t m_pos = 0;
};

// One connection thread per open connection (up to a maximum), so that a client that is slow to
// send holds only its own thread, never a worker slot.
class ConnectionThreads : public httplib::TaskQueue {
  public:
    // A maximum of 0 is raised to 1.
    explicit ConnectionThreads(std::size_t max) : m_max(std::max<std::size_t>(max, 1)) {}

    // Below the limit each task starts a new detached thread; at the limit it waits in m_pending
    // until a running thread finishes its own task and picks it up.
    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(m_mutex);
        if (m_running >= m_max) {
            m_pending.push_back(std::move(fn));
            return;
        }
        ++m_running;
        std::thread([this, task = std::move(fn)]() mutable { run(std::move(task)); }).detach();
    }

    // Waits until every thread, including those still draining the queue, has returned.
    void shutdown() override {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_running == 0; });
    }

  private:
    // After each task the thread takes the next pending one under the lock and exits only when the
    // queue is empty, so m_running drops only when nothing is waiting.
    void run(std::function<void()> task) {
        for (;;) {
            task();
            std::lock_guard lock(m_mutex);
            if (m_pending.empty()) {
                if (--m_running == 0) m_idle.notify_all();
                return;
            }
            task = std::move(m_pending.front());
            m_pending.pop_front();
        }
    }

    std::size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::size_t m_running = 0;
    std::deque<std::function<void()>> m_pending;
};

struct HeaderLine {
    std::string_view name;
    std::string_view value;
};

enum class ReadResult { ready, gone };

struct RequestReader {
    ConnectionStream& conn;
    const InputLimits& limits;
    // Where the request handed to httplib ends in the buffer; what httplib leaves unread of it
    // (the body of a GET, say) is skipped, not read as the next request.
    std::size_t request_end = 0;

    // Reads the next request whole and rewrites the buffer so that httplib finds a head with a
    // plain Content-Length and the body after it. Sets t_fault for a request routing must refuse.
    ReadResult read(Clock::time_point idle_until, const std::function<bool()>& stopping) {
        auto& buf = conn.buffer();
        auto& pos = conn.position();
        // Drops what belonged to the previous request; process_and_close_socket advanced position
        // past it.
        buf.erase(0, pos);
        pos = 0;
        t_fault = InputFault::none;

        // Waiting for the next request on an idle connection: short polls so that a stopping server
        // lets go of it quickly.
        while (buf.empty()) {
            if (stopping() || Clock::now() >= idle_until) return ReadResult::gone;
            // Each wait lasts at most 100 ms so stopping() is checked often; a timeout just loops
            // until idle_until.
            auto step = std::min(idle_until, Clock::now() + std::chrono::milliseconds(100));
            auto filled = conn.fill(step);
            if (filled == ConnectionStream::Fill::closed) return ReadResult::gone;
        }

        // The head has its own deadline counted from its first byte, so a client that sends the
        // head slowly is cut off after head_deadline even when each byte arrives within the read
        // timeout.
        auto head_until = Clock::now() + limits.head_deadline;
        std::size_t head_end = std::string::npos;
        for (;;) {
            head_end = buf.find("\r\n\r\n");
            if (head_end != std::string::npos) break;
            // Checked before each read, so a head that never ends can grow the buffer past
            // max_head_bytes by at most one 16384-byte read.
            if (buf.size() > limits.max_head_bytes) return refuse_head();
            if (stopping() || Clock::now() >= head_until) return ReadResult::gone;
            auto step = std::min(head_until, Clock::now() + std::chrono::milliseconds(100));
            if (conn.fill(step) == ConnectionStream::Fill::closed) return ReadResult::gone;
        }
        // head_end + 4 is the head's full length including the blank line, and a head found in a
        // large buffer must itself fit the limit.
        if (head_end + 4 > limits.max_head_bytes) return refuse_head();

        std::string_view head(buf.data(), head_end + 2);  // through the last header's CRLF
        std::vector<HeaderLine> headers;
        // The request line ends at the first CRLF, and every later line up to the last header's
        // CRLF is a header line.
        std::size_t line_start = head.find("\r\n") + 2;
        std::string_view request_line = head.substr(0, line_start - 2);
        while (line_start < head.size()) {
            std::size_t line_end = head.find("\r\n", line_start);
            std::string_view line = head.substr(line_start, line_end - line_start);
            line_start = line_end + 2;
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;  // httplib refuses it
            headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
        }
        // Too many headers are refused like an oversized head.
        if (headers.size() > limits.max_header_count) return refuse_head();

        const HeaderLine* length = nullptr;
        const HeaderLine* encoding = nullptr;
        for (const auto& h : headers) {
            // The first Content-Length wins, and any Transfer-Encoding, whatever its value, reads
            // the body as chunked and takes precedence over Content-Length.
            if (iequals(h.name, "Content-Length") && !length) length = &h;
            if (iequals(h.name, "Transfer-Encoding")) encoding = &h;
        }
        std::string method(request_line.substr(0, request_line.find(' ')));
        std::size_t body_start = head_end + 4;

        if (encoding) return read_chunked(request_line, headers, body_start);
        if (length) {
            std::string digits(length->value);
            char* end = nullptr;
            unsigned long long n = std::strtoull(digits.c_str(), &end, 10);
            // Only plain decimal digits pass: "12" is accepted, while "+12", "-1" and "12a" are
            // answered as a malformed body. The leading-digit check catches a sign, which strtoull
            // would otherwise accept.
            if (digits.empty() || *end != '\0' ||
                !std::isdigit(static_cast<unsigned char>(digits.front()))) {
                return replace(synthetic_head(request_line, headers), InputFault::malformed_body);
            }
            if (n > limits.max_body_bytes) {
                return replace(synthetic_head(request_line, headers), InputFault::body_too_large);
            }
            request_end = body_start + static_cast<std::size_t>(n);
            // Waits for the whole body; if the client stops sending, the connection is given up
            // without an answer.
            return wait_for(request_end) ? ReadResult::ready : ReadResult::gone;
        }
        // Without Content-Length and Transfer-Encoding a request has no body; httplib would read a
        // POST, PUT, PATCH or DELETE until the client closes, so say so explicitly.
        request_end = body_start;
        if (method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE") {
            static constexpr std::string_view k_empty = "Content-Length: 0\r\n";
            // Inserted after the last header's CRLF so the head keeps its blank line, and
            // request_end moves by the inserted length.
            buf.insert(head_end + 2, k_empty);
            request_end += k_empty.size();
        }
        return ReadResult::ready;
    }

  private:
    // Waits until the buffer holds `size` bytes.
    bool wait_for(std::size_t size) {
        auto& buf = conn.buffer();
        while (buf.size() < size) {
            auto until = Clock::now() + std::chrono::milliseconds(conn.read_timeout_ms());
            if (conn.fill(until) != ConnectionStream::Fill::data) return false;
        }
        return true;
    }

    // Reads one CRLF-terminated line starting at `at`, at most `max` bytes long.
    std::optional<std::string_view> line_at(std::size_t at, std::size_t max) {
        auto& buf = conn.buffer();
        for (;;) {
            std::size_t end = buf.find("\r\n", at);
            if (end != std::string::npos) {
                // A line longer than max fails whether or not its end has arrived, which bounds
                // how much is buffered while waiting.
                if (end - at > max) return std::nullopt;
                return std::string_view(buf.data() + at, end - at);
            }
            if (buf.size() - at > max) return std::nullopt;
            if (!wait_for(buf.size() + 1)) return std::nullopt;
        }
    }

    // Decodes the chunked body into a separate string, then replaces the buffer from its start
    // through the trailers with a rebuilt head and the decoded body. For "5\r\nhello\r\n0\r\n\r\n"
    // the result is the head with "Content-Length: 5" followed by "hello".
    ReadResult read_chunked(std::string_view request_line, const std::vector<HeaderLine>& headers,
                            std::size_t body_start) {
        auto& buf = conn.buffer();
        // Both built now: reading more into the buffer may move the text the views point into.
        std::string head = head_without_framing(request_line, headers);
        std::string refused = synthetic_head(request_line, headers);
        std::string body;
        std::size_t at = body_start;
        for (;;) {
            auto size_line = line_at(at, 1024);
            if (!size_line) return replace(refused, InputFault::malformed_body);
            // Chunk extensions after ";" are ignored, and the size is hexadecimal, so "1a" means
            // 26 bytes.
            std::string size_text(size_line->substr(0, size_line->find(';')));
            size_text = std::string(trim(size_text));
            char* end = nullptr;
            unsigned long long size = std::strtoull(size_text.c_str(), &end, 16);
            if (size_text.empty() || *end != '\0' ||
                !std::isxdigit(static_cast<unsigned char>(size_text.front()))) {
                return replace(refused, InputFault::malformed_body);
            }
            at += size_line->size() + 2;
            // Both the single chunk and the running total are checked; the first check keeps
            // body.size() + size from overflowing.
            if (size > limits.max_body_bytes || body.size() + size > limits.max_body_bytes) {
                return replace(refused, InputFault::body_too_large);
            }
            if (size == 0) break;
            // A client that stops in the middle of a chunk loses the connection without an answer.
            if (!wait_for(at + size + 2)) return ReadResult::gone;
            // The chunk data must be followed by exactly CRLF.
            if (buf.compare(at + size, 2, "\r\n") != 0)
                return replace(refused, InputFault::malformed_body);
            body.append(buf, at, size);
            at += size + 2;
            // Keep the buffer small: drop the chunks already copied.
            buf.erase(body_start, at - body_start);
            at = body_start;
        }
        // Trailers end with an empty line; they are read and dropped.
        for (std::size_t trailers = 0;; ++trailers) {
            auto line = line_at(at, 8192);
            // More trailer lines than max_header_count, or one longer than 8192 bytes, refuses the
            // request.
            if (!line || trailers > limits.max_header_count)
                return replace(refused, InputFault::malformed_body);
            at += line->size() + 2;
            if (line->empty()) break;
        }
        // Bytes after the trailers stay in the buffer behind the rebuilt request, and request_end
        // marks where they begin.
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        request_end = head.size() + body.size();
        buf.replace(0, at, head + body);
        return ReadResult::ready;
    }

    // Leaves out both framing headers, so the rebuilt head carries only the Content-Length added
    // after decoding.
    static std::string head_without_framing(std::string_view request_line,
                                            const std::vector<HeaderLine>& headers) {
        std::string head(request_line);
        head += "\r\n";
        for (const auto& h : headers) {
            if (iequals(h.name, "Transfer-Encoding") || iequals(h.name, "Content-Length")) continue;
            head.append(h.name).append(": ").append(h.value).append("\r\n");
        }
        return head;
    }

    // A bodiless stand-in for a request that is refused: its request line and Origin, so that the
    // refusal is routed like any other answer (with CORS headers) and the connection then closes.
    static std::string synthetic_head(std::string_view request_line,
                                      const std::vector<HeaderLine>& headers) {
        std::string head(request_line.substr(0, 8192));
        head += "\r\n";
        for (const auto& h : headers) {
            if (iequals(h.name, "Origin") || iequals(h.name, "Host")) {
                head.append(h.name).append(": ").append(h.value.substr(0, 2048)).append("\r\n");
            }
        }
        return head + "Content-Length: 0\r\nConnection: close\r\n\r\n";
    }

    // Used for an oversized head or too many headers. The buffer may not hold one complete line,
    // so a missing request line, or one without a space, becomes "GET / HTTP/1.1".
    ReadResult refuse_head() {
        auto& buf = conn.buffer();
        std::string_view text(buf);
        std::size_t line_end = text.find("\r\n");
        std::string_view request_line = text.substr(0, std::min(line_end, std::size_t{8192}));
        if (line_end == std::string_view::npos ||
            request_line.find(' ') == std::string_view::npos) {
            request_line = "GET / HTTP/1.1";
        }
        // Keep the Origin if it came early, so that the browser can read the refusal.
        std::vector<HeaderLine> kept;
        std::size_t at = line_end == std::string_view::npos ? text.size() : line_end + 2;
        while (at < text.size()) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string_view::npos) break;
            std::string_view line = text.substr(at, end - at);
            at = end + 2;
            std::size_t colon = line.find(':');
            // Only the first Origin among complete lines is kept; every other header, Host
            // included, is dropped.
            if (colon != std::string_view::npos && iequals(trim(line.substr(0, colon)), "Origin")) {
                kept.push_back({"Origin", trim(line.substr(colon + 1))});
                break;
            }
        }
        return replace(synthetic_head(request_line, kept), InputFault::head_too_large);
    }

    // Replaces everything read so far with a bodiless head.
    ReadResult replace(std::string head, InputFault fault) {
        request_end = head.size();
        conn.buffer() = std::move(head);
        conn.position() = 0;
        t_fault = fault;
        return ReadResult::ready;
    }
};

// After refusing a request the client may still be sending it. Closing with unread bytes makes
// the kernel reset the connection, and the client may lose the answer; so stop writing, and read
// and drop what still comes for a short while.
void linger(socket_t sock) {
    ::shutdown(sock, SHUT_WR);
    auto until = Clock::now() + std::chrono::seconds(1);
    std::size_t dropped = 0;
    char buf[16384];
    // Bounded to 16 MiB or one second, whichever comes first; a poll timeout, a close or an error
    // ends it earlier.
    while (dropped < 16 * 1024 * 1024 && Clock::now() < until) {
        if (poll_for(sock, POLLIN, milliseconds_until(until)) <= 0) break;
        ssize_t n = ::recv(sock, buf, sizeof(buf), 0);
        if (n <= 0) break;
        dropped += static_cast<std::size_t>(n);
    }
}

}  // namespace

// Reads and clears this thread's fault, so a second call for the same request sees none.
InputFault take_input_fault() {
    return std::exchange(t_fault, InputFault::none);
}

// Sets the free count directly, with a minimum of 1.
void GuardedServer::Slots::resize(std::size_t n) {
    std::lock_guard lock(m_mutex);
    m_free = std::max<std::size_t>(n, 1);
}

// Blocks until a slot is free; release wakes one waiter.
void GuardedServer::Slots::acquire() {
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [this] { return m_free > 0; });
    --m_free;
}

void GuardedServer::Slots::release() {
    {
        std::lock_guard lock(m_mutex);
        ++m_free;
    }
    m_freed.notify_one();
}

void GuardedServer::set_input_limits(const InputLimits& limits) {
    m_limits = limits;
    m_slots.resize(limits.worker_slots);
    // The same body limit is passed on to httplib, and the task-queue factory captures
    // max_connections by value.
    set_payload_max_length(limits.max_body_bytes);
    std::size_t max_connections = limits.max_connections;
    new_task_queue = [max_connections] { return new ConnectionThreads(max_connections); };
}

void GuardedServer::widen_backlog(int backlog) {
    // Does nothing while the server socket is invalid.
    socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET)
        ::listen(sock, backlog);  // on a listening socket this only resizes the queue
}

// Serves up to keep_alive_max_count_ requests on one connection. Each is read whole by
// RequestReader and only then processed by httplib while holding a worker slot, so a slow sender
// holds its own thread but never a slot.
bool GuardedServer::process_and_close_socket(socket_t sock) {
    auto to_ms = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
    ConnectionStream conn(sock, to_ms(read_timeout_sec_, read_timeout_usec_),
                          to_ms(write_timeout_sec_, write_timeout_usec_));
    RequestReader reader{conn, m_limits};
    // stopping() turns true once svr_sock_ is INVALID_SOCKET, which ends idle and head waits
    // within about 100 ms.
    auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
    bool ok = true;
    for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
        auto idle_until = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        if (reader.read(idle_until, stopping) == ReadResult::gone) break;
        bool refused = t_fault != InputFault::none;
        // The last allowed request and every refused one close the connection after their answer.
        bool close_connection = left == 1 || refused;
        bool connection_closed = false;
        m_slots.acquire();
        ok = process_request(conn, close_connection, connection_closed, nullptr);
        m_slots.release();
        // Cleared here too in case routing did not take the fault, so it cannot carry over into
        // the next request.
        t_fault = InputFault::none;
        // Skips past the whole request even if httplib read less of it, such as an unread GET
        // body. min keeps the position inside the buffer, and max keeps bytes httplib already read
        // from being read again.
        conn.position() =
            std::max(conn.position(), std::min(reader.request_end, conn.buffer().size()));
        // Lingering comes before the final shutdown and close, so the refused client can still
        // receive the answer.
        if (refused) linger(sock);
        if (!ok || connection_closed || close_connection) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace sandbox
