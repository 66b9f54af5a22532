// The real host under a real X server (the test runs under xvfb-run): the window appears at its
// fitted size, the fixture page talks to the host through the real bridge, a second start hands
// its ticket over, and a page of another origin cannot reach the host.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support.hpp"
// Last: Xlib's macros (None, Status, Bool) must not reach the headers above.
#include "window_close_request.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string ticket = "00112233445566778899aabbccddeeff00112233";

using tavrin_desktop_test::request_close;
using tavrin_desktop_test::run_command;

// Another process that holds the shared session lock for a while, as another app would.
class LockHolder {
  public:
    LockHolder(const fs::path& lock_file, std::chrono::milliseconds hold) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            (void)!::write(ready[1], "h", 1);
            ::usleep(static_cast<useconds_t>(hold.count() * 1000));
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        m_held = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() {
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool held() const { return m_held; }

  private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// The number after "name=" in a line like "lock:write=ok,waited=3012,answers=40"; -1 if absent.
long field(const std::string& line, const std::string& name) {
    const auto at = line.find(name + "=");
    if (at == std::string::npos) return -1;
    return std::atol(line.c_str() + at + name.size() + 1);
}

// Serves one fixed page of another origin on loopback.
class ForeignServer {
  public:
    ForeignServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ForeignServer() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

  private:
    void serve() {
        static const std::string page = R"(<!doctype html><html><head><title>foreign:loading</title>
<script>
var parts = [window.__TAVRIN__ ? 'bridge-present' : 'bridge-absent'];
var handlers = window.webkit && window.webkit.messageHandlers;
var channel = handlers && handlers.tavrin;
if (!channel) {
  document.title = 'foreign:' + parts.concat('no-channel').join(',');
} else {
  channel.postMessage(JSON.stringify({ key: 'guess', command: 'read_session_credential', args: {} }))
    .then(function (reply) { document.title = 'foreign:' + parts.concat(reply).join(','); },
          function (e) { document.title = 'foreign:' + parts.concat('rejected ' + e).join(','); });
}
</script></head><body>foreign</body></html>)";
        while (!m_stop) {
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            char request[4096];
            (void)!::read(client, request, sizeof request);
            const std::string response =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
            (void)!::write(client, response.data(), response.size());
            ::close(client);
        }
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class DesktopHost : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_TRUE(m_home.ok());
        m_dir = m_home.root();
        write_session("");
    }

    // Writes the shared session as another app would (atomically, by rename).
    void write_session(const std::string& user_key) {
        const fs::path file = m_dir / "session" / "tavrin-session.json";
        const fs::path temp = m_dir / "session" / "tavrin-session.tmp.test";
        {
            std::ofstream out(temp);
            out << R"({"version":1,"accessToken":"fixture-access","refreshToken":"fixture-refresh",)"
                << R"("expiresAt":4102444800000,"orgId":"o1",)"
                << (user_key.empty() ? "" : "\"userKey\":\"" + user_key + "\",")
                << R"("scopes":["ads:campaign:read"],"updatedAt":1,"updatedBy":"desktop-test"})";
        }
        fs::rename(temp, file);
    }

    void TearDown() override {
        if (m_host > 0) {
            ::kill(m_host, SIGTERM);
            ::waitpid(m_host, nullptr, 0);
        }
    }

    pid_t spawn(const std::vector<std::string>& args) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            m_home.export_environment();
            ::setenv("TAVRIN_TEST_TITLE_LOG", (m_dir / "titles.log").c_str(), 1);
            ::setenv("TAVRIN_TEST_FOREIGN_URL", m_server.url().c_str(), 1);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(TAVRIN_FIXTURE_HOST, argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // Waits (with a deadline) for a title that starts with `prefix`; answers it or "".
    std::string wait_for_title(const std::string& prefix, std::chrono::seconds deadline = 90s) {
        return tavrin_desktop_test::wait_for_line(m_dir / "titles.log", prefix, deadline);
    }

    ForeignServer m_server;
    tavrin_desktop_test::DesktopHome m_home;
    fs::path m_dir;
    pid_t m_host = -1;
};

TEST_F(DesktopHost, ShowsTheFittedWindowAndTalksThroughTheBridgeOnly) {
    m_host = spawn({TAVRIN_FIXTURE_HOST});
    ASSERT_GT(m_host, 0);

    // The page's first script runs with the bridge in place.
    EXPECT_EQ(wait_for_title("first-script:"), "first-script:bridge");

    // The page reads the shared session through the real transport.
    const std::string credential = wait_for_title("credential:");
    EXPECT_NE(credential.find("credential:ok:"), std::string::npos) << credential;
    EXPECT_NE(credential.find("\"accessToken\":\"fixture-access\""), std::string::npos);
    EXPECT_NE(credential.find("\"userKey\":\":o1\""), std::string::npos);

    // Errors reach the page as plain strings.
    EXPECT_NE(wait_for_title("set-title:").find("set-title:error:string:"), std::string::npos);
    EXPECT_NE(wait_for_title("unknown:").find("command Read_Session_Credential not found"),
              std::string::npos);
    EXPECT_NE(wait_for_title("bad-args:").find("bad-args:error:string:invalid args"),
              std::string::npos);
    EXPECT_EQ(wait_for_title("version:"), "version:ok:\"0.1.4\"");

    // A navigation to our own scheme is cancelled and comes back as an opened URL: routed by the
    // host, and seen by the page.
    EXPECT_EQ(wait_for_title("event:sso-result:"), "event:sso-result:code=9");
    EXPECT_EQ(wait_for_title("event:url-opened:"),
              "event:url-opened:tavrin-ads://sso/result?code=9");

    // The window was fitted to the 1280x1024 screen: 1152x800, centred.
    const std::string geometry = run_command(
        "xdotool search --onlyvisible --name 'Tavrin Ads' getwindowgeometry --shell | head -5");
    EXPECT_NE(geometry.find("X=64"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Y=112"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("WIDTH=1152"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("HEIGHT=800"), std::string::npos) << geometry;

    // The screen shows the page, not an empty window.
    const fs::path shot = m_dir / "screen.png";
    run_command("import -window root " + shot.string() + " 2>/dev/null");
    const std::string colours = run_command("identify -format %k " + shot.string());
    EXPECT_GT(std::atoi(colours.c_str()), 8) << "screenshot looks blank: " << colours;

    // A second start hands its ticket to this process and ends at once.
    ASSERT_FALSE(wait_for_title("fixture:waiting-handoff").empty());
    const pid_t second = spawn({TAVRIN_FIXTURE_HOST, "--handoff=" + ticket});
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + 90s;
    while (::waitpid(second, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(wait_for_title("event:launcher-handoff:"), "event:launcher-handoff:" + ticket);
    EXPECT_EQ(wait_for_title("take-handoffs:"), "take-handoffs:ok:[\"" + ticket + "\"]");

    // A session written by another app reaches the page through the watcher and the main loop.
    ASSERT_FALSE(wait_for_title("fixture:waiting-session").empty());
    write_session("u2:o2");
    EXPECT_EQ(wait_for_title("event:identity:"), "event:identity:u2:o2");

    // Another process holds the session lock for 3 s while the page writes: the write waits off
    // the main loop, the page keeps painting and the host keeps answering, then the write lands.
    ASSERT_FALSE(wait_for_title("fixture:waiting-lock").empty());
    {
        LockHolder holder(m_dir / "session" / "tavrin-session.lock", 3s);
        ASSERT_TRUE(holder.held());
        const pid_t go = spawn({TAVRIN_FIXTURE_HOST, "--handoff=" + ticket});
        ::waitpid(go, nullptr, 0);
        // Two screenshots while the write waits: the page changes its text every frame.
        const fs::path shot_a = m_dir / "waiting-1.png";
        const fs::path shot_b = m_dir / "waiting-2.png";
        std::this_thread::sleep_for(500ms);
        run_command("import -window root '" + shot_a.string() + "' 2>/dev/null");
        std::this_thread::sleep_for(500ms);
        run_command("import -window root '" + shot_b.string() + "' 2>/dev/null");
        const std::string differing = run_command("compare -metric AE '" + shot_a.string() + "' '" +
                                                  shot_b.string() + "' null: 2>&1");
        EXPECT_GT(std::atof(differing.c_str()), 0.0)
            << "the window did not repaint while the write waited: " << differing;
        const std::string locked = wait_for_title("lock:", 90s);
        EXPECT_NE(locked.find("write=ok"), std::string::npos) << locked;
        EXPECT_GE(field(locked, "waited"), 2000)
            << "the write did not wait for the lock: " << locked;
        EXPECT_GE(field(locked, "answers"), 5) << "the host stopped answering: " << locked;
        EXPECT_GE(field(locked, "frames"), 5) << "the page stopped running: " << locked;
    }
    std::ifstream stored(m_dir / "session" / "tavrin-session.json");
    const std::string session{std::istreambuf_iterator<char>(stored), {}};
    EXPECT_NE(session.find("locked-access"), std::string::npos) << session;

    // A page of another origin has no bridge, and its messages are refused.
    const std::string foreign = wait_for_title("foreign:bridge-", 90s);
    EXPECT_NE(foreign.find("bridge-absent"), std::string::npos) << foreign;
    EXPECT_NE(foreign.find("invocation refused"), std::string::npos) << foreign;
    EXPECT_EQ(foreign.find("fixture-access"), std::string::npos) << foreign;
}

class DesktopClose : public DesktopHost {
  protected:
    // Starts the host, lets the page declare unsaved work and asks the window to close once:
    // the request reaches the page, which stays, so the window and the process remain.
    unsigned long start_and_request_close() {
        m_host = spawn({TAVRIN_FIXTURE_HOST});
        EXPECT_GT(m_host, 0);
        EXPECT_EQ(wait_for_title("close-guard:"), "close-guard:ok:null");
        const unsigned long window = std::strtoul(
            run_command("xdotool search --onlyvisible --name 'Tavrin Ads' | head -1").c_str(),
            nullptr, 10);
        EXPECT_TRUE(request_close(window));
        EXPECT_EQ(wait_for_title("event:close-requested"), "event:close-requested");
        EXPECT_FALSE(tavrin_desktop_test::wait_until(
            [&] { return ::waitpid(m_host, nullptr, WNOHANG) != 0; }, 1s))
            << "the window closed although the page holds unsaved work";
        return window;
    }

    // Waits for the program to end; answers whether it ended with status 0.
    bool ended_cleanly() {
        int status = -1;
        const bool ended = tavrin_desktop_test::wait_until(
            [&] { return ::waitpid(m_host, &status, WNOHANG) == m_host; }, 90s);
        if (ended) m_host = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(DesktopClose, AnInsistingUserClosesTheWindowOfAPageWithUnsavedWork) {
    const unsigned long window = start_and_request_close();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(request_close(window));
    EXPECT_TRUE(ended_cleanly());
}

TEST_F(DesktopClose, ThePageClosesTheWindowWhenItsUserConfirms) {
    start_and_request_close();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(ended_cleanly());
}

// Where a window and its frame lie on screen, in the window manager's own words.
struct ScreenRect {
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
};

// The frame around a client window: the client's absolute geometry widened by the extents the
// window manager announces. None while the window manager has not framed it yet.
std::optional<ScreenRect> frame_of(const std::string& window) {
    const std::string info = run_command("xwininfo -id " + window + " 2>/dev/null");
    ScreenRect client;
    const auto number = [&](const char* label, long& out) {
        const auto at = info.find(label);
        return at != std::string::npos &&
               std::sscanf(info.c_str() + at + std::strlen(label), "%ld", &out) == 1;
    };
    if (!number("Absolute upper-left X:", client.x) ||
        !number("Absolute upper-left Y:", client.y) || !number("Width:", client.width) ||
        !number("Height:", client.height)) {
        return std::nullopt;
    }
    const std::string extents = run_command("xprop -id " + window + " _NET_FRAME_EXTENTS");
    long left = 0;
    long right = 0;
    long top = 0;
    long bottom = 0;
    const auto equals = extents.find('=');
    if (equals == std::string::npos ||
        std::sscanf(extents.c_str() + equals + 1, "%ld, %ld, %ld, %ld", &left, &right, &top,
                    &bottom) != 4) {
        return std::nullopt;
    }
    return ScreenRect{client.x - left, client.y - top, client.width + left + right,
                      client.height + top + bottom};
}

std::optional<ScreenRect> work_area() {
    const std::string text = run_command("xprop -root _NET_WORKAREA");
    ScreenRect area;
    const auto equals = text.find('=');
    if (equals == std::string::npos ||
        std::sscanf(text.c_str() + equals + 1, "%ld, %ld, %ld, %ld", &area.x, &area.y, &area.width,
                    &area.height) != 4) {
        return std::nullopt;
    }
    return area;
}

// The host under a real window manager, which adds a frame (title bar and borders) that is known
// only once the window is on screen.
class DesktopUnderWindowManager : public DesktopHost {
  protected:
    void SetUp() override {
        DesktopHost::SetUp();
        m_window_manager = tavrin_desktop_test::ChildProcess(
            {TAVRIN_WINDOW_MANAGER, "--sm-disable"}, [this] { m_home.export_environment(); },
            m_dir / "window-manager.log");
        // A loaded machine can take a while to start it; say why when it never comes up.
        const bool announced = tavrin_desktop_test::wait_until(
            [this] {
                return !m_window_manager.running() ||
                       run_command("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                               .find("window id") != std::string::npos;
            },
            90s);
        ASSERT_TRUE(announced && m_window_manager.running())
            << "the window manager " << TAVRIN_WINDOW_MANAGER << " did not start ("
            << (m_window_manager.running() ? "still starting" : "it exited") << "); its output:\n"
            << run_command("cat '" + (m_dir / "window-manager.log").string() + "' 2>&1");
    }

    void TearDown() override {
        DesktopHost::TearDown();
        m_window_manager.stop(10s);
    }

    tavrin_desktop_test::ChildProcess m_window_manager;
};

TEST_F(DesktopUnderWindowManager, TheFramedWindowIsCentredInTheWorkArea) {
    m_host = spawn({TAVRIN_FIXTURE_HOST});
    ASSERT_GT(m_host, 0);
    EXPECT_EQ(wait_for_title("first-script:"), "first-script:bridge");
    const std::string window =
        run_command("xdotool search --onlyvisible --name 'Tavrin Ads' | head -1 | tr -d '\\n'");
    ASSERT_FALSE(window.empty());
    const auto area = work_area();
    ASSERT_TRUE(area);

    // The frame settles once the window manager has placed it; the fit rounds halves down.
    std::optional<ScreenRect> frame;
    const auto centred = [&] {
        frame = frame_of(window);
        if (!frame) return false;
        const long left = frame->x - area->x;
        const long right = area->x + area->width - (frame->x + frame->width);
        const long top = frame->y - area->y;
        const long bottom = area->y + area->height - (frame->y + frame->height);
        return left >= 0 && right >= 0 && top >= 0 && bottom >= 0 && std::labs(left - right) <= 1 &&
               std::labs(top - bottom) <= 1;
    };
    const bool settled = tavrin_desktop_test::wait_until(centred, 60s);
    ASSERT_TRUE(frame) << "the window manager did not frame the window";
    EXPECT_TRUE(settled) << "frame at " << frame->x << "," << frame->y << " size " << frame->width
                         << "x" << frame->height << " in the work area " << area->x << ","
                         << area->y << " " << area->width << "x" << area->height;
    EXPECT_GT(frame->height, 800 - 1) << "the frame adds a title bar to the fitted page";
}

}  // namespace
