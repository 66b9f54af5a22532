#pragma once
// The HTTP server with our own connection reader in front of cpp-httplib's request parser. The
// library waits for a request head and body on a worker for as long as the client keeps sending,
// reads chunked bodies without a bound and takes any number of headers. Here every request is read
// whole first, on the connection's own thread, under a head deadline and size limits; only a
// complete, bounded request takes one of the worker slots that run handlers.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace sandbox {

struct InputLimits {
    std::size_t max_body_bytes = 4 * 1024 * 1024;
    std::size_t max_header_count = 100;
    std::size_t max_head_bytes = 64 * 1024;
    // From the first byte of a request to the end of its head.
    std::chrono::milliseconds head_deadline{10000};
    // Requests whose handlers run at the same time.
    std::size_t worker_slots = 96;
    // Open connections served at the same time; later ones wait for a free one.
    std::size_t max_connections = 1024;
};

// What the connection reader refused in the request it hands on; routing answers it.
enum class InputFault { none, body_too_large, head_too_large, malformed_body };

// The fault of the request being routed on the calling thread, cleared by the call.
InputFault take_input_fault();

class GuardedServer : public httplib::Server {
  public:
    GuardedServer() = default;

    // Call before listening.
    void set_input_limits(const InputLimits& limits);

    // httplib listens with a backlog of 5: a burst of connections then waits for SYN retries
    // (seconds). Call after binding.
    void widen_backlog(int backlog);

  private:
    bool process_and_close_socket(socket_t sock) override;

    class Slots {
      public:
        void resize(std::size_t n);
        void acquire();
        void release();

      private:
        std::mutex m_mutex;
        std::condition_variable m_freed;
        std::size_t m_free = 96;
    };

    InputLimits m_limits;
    Slots m_slots;
};

}  // namespace sandbox
