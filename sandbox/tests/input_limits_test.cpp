// Requests a browser library would never send but a careless or hostile client does: bodies
// without a length, oversized chunked bodies, huge header blocks, heads dripped a byte at a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// A plain TCP connection to the service, for requests httplib's client cannot be made to send.
class RawConnection {
  public:
    explicit RawConnection(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~RawConnection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }

    bool send_all(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads until the peer closes or `wait` passes without data.
    std::string read_until_quiet(std::chrono::milliseconds wait) {
        std::string out;
        char buf[4096];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
            ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    // Reads one response: the head and, when it names one, a body of Content-Length bytes.
    std::string read_response(std::chrono::milliseconds wait) {
        std::string out;
        char buf[4096];
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            std::size_t head_end = out.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                auto at = out.find("Content-Length: ");
                std::size_t length = at == std::string::npos ? 0 : std::stoul(out.substr(at + 16));
                if (out.size() >= head_end + 4 + length) break;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    // True when the peer closed the connection within `wait`.
    bool closed_within(std::chrono::milliseconds wait) {
        auto deadline = std::chrono::steady_clock::now() + wait;
        char buf[256];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            if (::recv(m_fd, buf, sizeof(buf), 0) <= 0) return true;
        }
        return false;
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
};

int status_of(const std::string& response) {
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return 0;
    return std::stoi(response.substr(9, 3));
}

using BoundedInput = ServiceTest;

constexpr auto k_answer_wait = std::chrono::seconds(15);

TEST_F(BoundedInput, RequestsWithoutABodyAreAnsweredAtOnce) {
    std::string token = token_for("operator");
    struct Case {
        const char* request_line;
        int status;
    };
    const Case cases[] = {
        {"PATCH /api/v1/notifications/no-such-note/read HTTP/1.1", 404},
        {"DELETE /api/v1/notifications/no-such-note HTTP/1.1", 404},
        {"DELETE /api/v1/notifications/clear HTTP/1.1", 204},
        {"POST /api/v1/auth/headless-login HTTP/1.1", 400},
    };
    for (const auto& c : cases) {
        RawConnection conn(m_port);
        ASSERT_TRUE(conn.connected());
        ASSERT_TRUE(conn.send_all(std::string(c.request_line) +
                                  "\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                                  "\r\n\r\n"));
        EXPECT_EQ(status_of(conn.read_response(k_answer_wait)), c.status) << c.request_line;
    }
}

std::string chunk(const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", data.size());
    return size + data + "\r\n";
}

TEST_F(BoundedInput, ChunkedBodiesAreReadUpToTheLimit) {
    std::string login = Json{
        {"companyName", "tavrin-demo"},
        {"username", "operator"},
        {"password", k_password},
        {"productId",
         "ads"}}.dump();
    const std::string head =
        "POST /api/v1/auth/headless-login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";

    {
        // A small chunked body is decoded and served like any other.
        RawConnection conn(m_port);
        ASSERT_TRUE(conn.send_all(head + chunk(login.substr(0, 10)) + chunk(login.substr(10)) +
                                  "0\r\n\r\n"));
        std::string answer = conn.read_response(k_answer_wait);
        EXPECT_EQ(status_of(answer), 200) << answer.substr(0, 300);
    }
    {
        // Exactly the limit is accepted as far as size goes (the JSON is not valid, so 400).
        RawConnection conn(m_port);
        ASSERT_TRUE(conn.send_all(head));
        std::string piece(64 * 1024, ' ');
        for (int i = 0; i < 64; ++i) ASSERT_TRUE(conn.send_all(chunk(piece)));
        ASSERT_TRUE(conn.send_all("0\r\n\r\n"));
        EXPECT_EQ(status_of(conn.read_response(k_answer_wait)), 400);
    }
    {
        // One chunk past the limit is refused as soon as its size is announced, without waiting for
        // the rest of the body.
        RawConnection conn(m_port);
        ASSERT_TRUE(conn.send_all(head));
        std::string piece(64 * 1024, ' ');
        for (int i = 0; i < 64; ++i) ASSERT_TRUE(conn.send_all(chunk(piece)));
        ASSERT_TRUE(conn.send_all("10\r\n"));
        std::string answer = conn.read_response(k_answer_wait);
        EXPECT_EQ(status_of(answer), 413) << answer.substr(0, 300);
        EXPECT_NE(answer.find("too large"), std::string::npos);
    }
    {
        // A chunk that announces more than the limit at once.
        RawConnection conn(m_port);
        ASSERT_TRUE(conn.send_all(head + "C800000\r\n"));
        EXPECT_EQ(status_of(conn.read_response(k_answer_wait)), 413);
    }
    {
        // Broken framing is a malformed request, not a hang.
        RawConnection conn(m_port);
        ASSERT_TRUE(conn.send_all(head + "zz\r\n"));
        EXPECT_EQ(status_of(conn.read_response(k_answer_wait)), 400);
    }
}

TEST_F(BoundedInput, ADeclaredLengthPastTheLimitIsRefusedUnread) {
    RawConnection conn(m_port);
    ASSERT_TRUE(
        conn.send_all("POST /api/v1/auth/headless-login HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " +
                      std::string(k_ui_origin) + "\r\nContent-Length: 209715200\r\n\r\n"));
    std::string answer = conn.read_response(k_answer_wait);
    EXPECT_EQ(status_of(answer), 413);
    // Answered with CORS headers like every other refusal, so the UI can read it.
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: " + std::string(k_ui_origin)),
              std::string::npos)
        << answer;
}

TEST_F(BoundedInput, HeaderBlocksAreBounded) {
    struct Case {
        const char* name;
        int count;
        std::size_t value_size;
        int status;
    };
    const Case cases[] = {
        {"ordinary", 30, 20, 200},
        {"too many headers", 1000, 4, 431},
        {"too many bytes", 40, 4000, 431},
    };
    for (const auto& c : cases) {
        RawConnection conn(m_port);
        std::string request =
            "GET /api/v1/platform/release-train/current HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < c.count; ++i) {
            request +=
                "X-Filler-" + std::to_string(i) + ": " + std::string(c.value_size, 'a') + "\r\n";
        }
        request += "\r\n";
        conn.send_all(request);  // the service may stop reading part way
        std::string answer = conn.read_response(k_answer_wait);
        EXPECT_EQ(status_of(answer), c.status) << c.name << ": " << answer.substr(0, 300);
    }
}

class SlowClients : public ServiceTest {
  protected:
    SlowClients() { m_options.head_deadline_ms = 1500; }
};

TEST_F(SlowClients, AHeadDrippedSlowlyIsDropped) {
    RawConnection conn(m_port);
    ASSERT_TRUE(conn.send_all("GET /api/v1/users/me HTTP/1.1\r\n"));
    // Each byte comes well within any read timeout, but the head never ends.
    std::atomic<bool> done{false};
    std::thread dripper([&] {
        for (int i = 0; i < 200 && !done; ++i) {
            if (!conn.send_all("X")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_TRUE(conn.closed_within(std::chrono::seconds(15)));
    done = true;
    dripper.join();
}

TEST_F(BoundedInput, DrippingClientsDoNotHoldTheWorkers) {
    // Far more slow clients than the service has workers, all within the head deadline.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_port));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send_all("GET /api/v1/users/me HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::atomic<bool> done{false};
    std::thread dripper([&] {
        while (!done) {
            for (auto& c : slow) c->send_all("X");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::string token = token_for("operator");
    auto r = client().Get("/api/v1/users/me", bearer(token));
    done = true;
    dripper.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

}  // namespace
}  // namespace sandbox::testing
