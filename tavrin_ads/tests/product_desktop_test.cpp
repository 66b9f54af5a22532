// Launch links and the launcher sign-in end to end, under a real X server (xvfb-run): the fixture
// host for the three doors of launch links (start URL, second start, a link opened by xdg-open),
// and the product host with the built UI against the sandbox service for a handoff sign-in, then
// pages of the UI driven by a script (authorizing a shop, closing the window with unsaved work).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "desktop_support.hpp"
// Last: Xlib's macros (None, Status, Bool) must not reach the headers above.
#include "window_close_request.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tavrin_desktop_test::ChildProcess;
using tavrin_desktop_test::DesktopHome;
using tavrin_desktop_test::exited_cleanly;
using tavrin_desktop_test::read_lines;
using tavrin_desktop_test::request_close;
using tavrin_desktop_test::run_command;
using tavrin_desktop_test::wait_for_line;
using tavrin_desktop_test::wait_until;

// The UI build talks to the sandbox at this fixed port.
constexpr int sandbox_port = 4200;
const std::string sandbox_origin = "http://127.0.0.1:4200";

const std::string ticket_a = "0123456789abcdef0123456789abcdef01234567";
const std::string ticket_b = "89ABCDEF0123456789ABCDEF0123456789ABCDEF";

std::string tail_of(const fs::path& file, std::size_t lines = 20) {
    const auto all = read_lines(file);
    std::string out;
    for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) {
        out += all[i] + "\n";
    }
    return out;
}

// True when nothing listens on the port (a probe with SO_REUSEADDR ignores TIME_WAIT leftovers).
bool port_is_free(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// Registers the fixture host for tavrin-ads: links in the private home; skips the test where
// xdg-mime cannot see the handler.
void install_link_handler(const DesktopHome& home) {
    const std::string env = home.shell_environment();
    const std::string installed =
        run_command(env + "'" TAVRIN_SOURCE_DIR
                          "/scripts/install-desktop-entry' '" TAVRIN_FIXTURE_HOST "' 2>&1");
    ASSERT_NE(installed.find("handles tavrin-ads: links"), std::string::npos) << installed;
    if (run_command(env + "xdg-mime query default x-scheme-handler/tavrin-ads 2>/dev/null")
            .find("tavrin-ads.desktop") == std::string::npos) {
        GTEST_SKIP() << "xdg-mime does not report the installed handler without a desktop session";
    }
}

// The fixture host in a private home; its page logs every title it shows.
class FixtureLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_TRUE(m_home.ok());
    }

    ChildProcess start(const std::vector<std::string>& args) {
        std::vector<std::string> argv{TAVRIN_FIXTURE_HOST};
        argv.insert(argv.end(), args.begin(), args.end());
        return ChildProcess(argv, [this] {
            m_home.export_environment();
            ::setenv("TAVRIN_TEST_TITLE_LOG", titles().c_str(), 1);
        });
    }

    fs::path titles() const { return m_home.root() / "titles.log"; }

    std::string wait_for_title(const std::string& prefix, std::chrono::seconds deadline = 90s) {
        return wait_for_line(titles(), prefix, deadline);
    }

    DesktopHome m_home;
    ChildProcess m_host;  // after the home: stopped before the home is removed
};

TEST_F(FixtureLinks, StartUrlIsQueuedSilentlyAndSecondStartsHandOver) {
    // A start URL is queued without an event: the page's first handoff event is the second start's.
    m_host = start({"tavrin-ads://handoff?ticket=" + ticket_a});
    ASSERT_FALSE(wait_for_title("fixture:waiting-handoff").empty()) << tail_of(titles());

    ChildProcess second = start({"--handoff=" + ticket_b});
    EXPECT_TRUE(exited_cleanly(second.wait_for_exit(90s)));
    EXPECT_EQ(wait_for_title("event:launcher-handoff:"), "event:launcher-handoff:" + ticket_b);
    EXPECT_EQ(wait_for_title("take-handoffs:"),
              "take-handoffs:ok:[\"" + ticket_a + "\",\"" + ticket_b + "\"]");

    // A bare second start ends at once and leaves the first one running.
    ChildProcess bare = start({});
    EXPECT_TRUE(exited_cleanly(bare.wait_for_exit(90s)));
    EXPECT_TRUE(m_host.running());
}

TEST_F(FixtureLinks, XdgOpenDeliversLinksToTheRunningProgram) {
    const std::string env = m_home.shell_environment();
    ASSERT_NO_FATAL_FAILURE(install_link_handler(m_home));
    if (IsSkipped()) return;

    m_host = start({});
    ASSERT_FALSE(wait_for_title("fixture:waiting-handoff").empty()) << tail_of(titles());

    // A business link is for the page alone; a sign-in result carrying a ticket pair is a
    // sign-in result; then a handoff link.
    const std::string business =
        "tavrin-ads://business?view=overview&shopId=s1&from=2026-01-01&to=2026-01-31";
    const std::string sso_query = "ok=1&ticket=" + ticket_a;
    const auto open = [&](const std::string& url) {
        return run_command(env + "timeout 30 xdg-open '" + url + "' >/dev/null 2>&1; echo $?");
    };
    ASSERT_EQ(open(business), "0\n");
    EXPECT_EQ(wait_for_title("event:url-opened:tavrin-ads://business"),
              "event:url-opened:" + business);
    ASSERT_EQ(open("tavrin-ads://sso/result?" + sso_query), "0\n");
    ASSERT_EQ(open("tavrin-ads://handoff?ticket=" + ticket_b), "0\n");

    EXPECT_EQ(wait_for_title("event:launcher-handoff:"), "event:launcher-handoff:" + ticket_b);
    EXPECT_EQ(wait_for_title("take-handoffs:"), "take-handoffs:ok:[\"" + ticket_b + "\"]");
    // Each link was routed once, although the page saw it too (the first result is the page's
    // own navigation to a result link).
    EXPECT_EQ(wait_for_title("take-sso:"), "take-sso:ok:[\"code=9\",\"" + sso_query + "\"]");
    EXPECT_FALSE(wait_for_title("event:url-opened:tavrin-ads://sso/result").empty());
    EXPECT_FALSE(wait_for_title("event:url-opened:tavrin-ads://handoff").empty());
    EXPECT_TRUE(m_host.running());
}

// The built UI in the real window against the sandbox service, in a private home.
class ProductWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_TRUE(m_home.ok());
        {
            std::ifstream manifest(TAVRIN_UI_ASSET_MANIFEST);
            const std::string listing{std::istreambuf_iterator<char>(manifest), {}};
            if (listing.find("/locales/") == std::string::npos) {
                GTEST_SKIP() << "the host embeds the placeholder page, not the built UI (build "
                                "ui/dist before the host to run this test)";
            }
        }
        if (!port_is_free(sandbox_port)) {
            GTEST_SKIP() << "port " << sandbox_port
                         << " is taken (another sandbox or end-to-end run); the UI build needs it";
        }
        m_sandbox = ChildProcess(
            {TAVRIN_SANDBOX, "--port", std::to_string(sandbox_port), "--db", ":memory:", "--seed",
             "demo", "--enable-control", "--upload-certificate", upload_certificate().string()},
            {}, sandbox_log());
        const bool listening = wait_until(
            [&] {
                return !wait_for_line(sandbox_log(), "listening on", 0ms).empty() ||
                       !m_sandbox.running();
            },
            90s);
        ASSERT_TRUE(listening) << "the sandbox did not start:\n" << tail_of(sandbox_log());
        if (!m_sandbox.running()) {
            if (!port_is_free(sandbox_port)) {
                GTEST_SKIP() << "port " << sandbox_port << " was taken while the sandbox started";
            }
            FAIL() << "the sandbox ended:\n" << tail_of(sandbox_log());
        }
    }

    fs::path sandbox_log() const { return m_home.root() / "sandbox.log"; }
    fs::path host_log() const { return m_home.root() / "host.log"; }
    // The certificate of the sandbox's HTTPS upload storage, which the window is told to trust.
    fs::path upload_certificate() const { return m_home.root() / "uploads.pem"; }

    // The product host, or (with a driver script) the test host serving the same built UI.
    ChildProcess start_host(const std::vector<std::string>& args, const fs::path& log,
                            const std::string& driver = {}) {
        std::vector<std::string> argv{
            driver.empty() ? TAVRIN_PRODUCT_HOST : TAVRIN_FIXTURE_HOST,
            "--trust-loopback-certificate=" + upload_certificate().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return ChildProcess(
            argv,
            [this, driver] {
                m_home.export_environment();
                if (driver.empty()) return;
                ::setenv("TAVRIN_FIXTURE_PAGE", "placeholder", 1);
                ::setenv("TAVRIN_TEST_SCRIPT", driver.c_str(), 1);
                ::setenv("TAVRIN_TEST_TITLE_LOG", (m_home.root() / "titles.log").c_str(), 1);
            },
            log);
    }

    // Starts the host and waits until it takes second starts; false after a failed assertion.
    bool start_running(const std::string& driver = {}) {
        m_host = start_host({}, host_log(), driver);
        EXPECT_TRUE(
            wait_until([&] { return m_home.has_instance_socket() || !m_host.running(); }, 60s));
        EXPECT_TRUE(m_host.running()) << tail_of(host_log());
        return m_host.running();
    }

    // Starts the host and signs `username` in by a launcher handoff ticket of the sandbox, handed
    // over by a second start; answers the user id, or "" after a failed assertion.
    std::string start_signed_in(const std::string& username, const std::string& driver = {}) {
        if (!start_running(driver)) return "";
        return hand_over(username, driver);
    }

    // Signs `username` in to the running host as the launcher does; answers the user id.
    std::string hand_over(const std::string& username, const std::string& driver = {}) {
        const std::string issued = run_command(
            "curl -sS --max-time 20 -X POST " + sandbox_origin + "/__sandbox/handoff-tickets " +
            "-H 'Content-Type: application/json' " +
            "-d '{\"company\":\"tavrin-demo\",\"username\":\"" + username + "\"}' 2>&1");
        const auto ticket = nlohmann::json::parse(issued, nullptr, false);
        EXPECT_TRUE(ticket.is_object() && ticket.value("ticket", "").size() == 40) << issued;
        if (!ticket.is_object() || ticket.value("ticket", "").size() != 40) return "";

        ChildProcess second = start_host({"--handoff=" + ticket["ticket"].get<std::string>()},
                                         m_home.root() / "second.log", driver);
        EXPECT_TRUE(exited_cleanly(second.wait_for_exit(90s)))
            << tail_of(m_home.root() / "second.log");
        return ticket.value("userId", "");
    }

    DesktopHome m_home;
    ChildProcess m_sandbox;  // after the home: stopped before the home is removed
    ChildProcess m_host;
};

TEST_F(ProductWindow, LauncherHandoffSignsTheUiInAndWritesTheSharedSession) {
    const std::string user_id = start_signed_in("operator");
    ASSERT_FALSE(HasFailure());

    // The UI exchanges the ticket and mirrors the tokens into the shared session file.
    const fs::path session_file = m_home.session_dir() / "tavrin-session.json";
    nlohmann::json session;
    const bool signed_in = wait_until(
        [&] {
            std::ifstream in(session_file);
            if (!in) return false;
            session = nlohmann::json::parse(in, nullptr, false);
            return session.is_object() && session.contains("userKey");
        },
        60s);
    ASSERT_TRUE(signed_in) << "no shared session was written\nhost:\n"
                           << tail_of(host_log()) << "sandbox:\n"
                           << tail_of(sandbox_log());
    EXPECT_EQ(session.value("orgId", ""), "org-tavrin-demo");
    EXPECT_EQ(session.value("userKey", ""), user_id + ":org-tavrin-demo");
    EXPECT_FALSE(session.value("accessToken", "").empty());
    EXPECT_FALSE(session.value("refreshToken", "").empty());

    EXPECT_GT(tavrin_desktop_test::screen_colours(m_home.root() / "screen.png"), 1)
        << "the screen is blank";
    EXPECT_TRUE(m_host.running()) << tail_of(host_log());
}

// "Authorize shop" for a shop with a linked browser hands the seller app's authorization link to
// the system, which starts a stand-in for the seller app registered in the private home.
TEST_F(ProductWindow, AuthorizingAShopHandsTheSellerLinkToTheSystem) {
    const std::string env = m_home.shell_environment();
    const fs::path received = m_home.root() / "seller-links.log";
    const fs::path stand_in = m_home.root() / "home" / "seller-stand-in";
    {
        std::ofstream script(stand_in);
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << received.string() << "'\n";
    }
    fs::permissions(stand_in, fs::perms::owner_all);
    const fs::path apps = m_home.root() / "data" / "applications";
    fs::create_directories(apps);
    std::ofstream(apps / "tavrin-seller-stand-in.desktop")
        << "[Desktop Entry]\nType=Application\nName=Seller stand-in\nExec=" << stand_in.string()
        << " %u\nMimeType=x-scheme-handler/tavrin-seller;\nNoDisplay=true\n";
    run_command(env + "update-desktop-database -q '" + apps.string() + "' 2>/dev/null; " + env +
                "xdg-mime default tavrin-seller-stand-in.desktop x-scheme-handler/tavrin-seller");
    if (run_command(env + "xdg-mime query default x-scheme-handler/tavrin-seller 2>/dev/null")
            .find("tavrin-seller-stand-in.desktop") == std::string::npos) {
        GTEST_SKIP() << "xdg-mime does not report the installed handler without a desktop session";
    }

    start_signed_in("operator", TAVRIN_DRIVERS_DIR "/authorize_shop.js");
    ASSERT_FALSE(HasFailure());
    // The driver's steps (titles) tell where it stopped when no link arrives.
    const fs::path titles = m_home.root() / "titles.log";

    // The sandbox's shops are numbered in seeding order; this one is the sixth.
    const std::string link = wait_for_line(received, "tavrin-seller://", 180s);
    EXPECT_TRUE(std::regex_match(
        link, std::regex(R"(tavrin-seller://shops/shop-0006/authorize\?request=[A-Za-z0-9_-]{43})"
                         R"(&provider=amazon-ads)")))
        << "received: " << link << "\npage:\n"
        << tail_of(titles) << "host:\n"
        << tail_of(host_log());
    EXPECT_EQ(read_lines(received).size(), 1u) << "the link was opened more than once";
    EXPECT_TRUE(m_host.running()) << tail_of(host_log());
}

// Closing the real window while the creation wizard holds unsaved work asks through the page's
// leave dialog instead of closing; "Discard and leave" then closes the window.
TEST_F(ProductWindow, ClosingTheWindowWithAnUnsavedCampaignAsksAndDiscardCloses) {
    start_signed_in("operator", TAVRIN_DRIVERS_DIR "/close_wizard.js");
    ASSERT_FALSE(HasFailure());
    const fs::path titles = m_home.root() / "titles.log";
    const auto page_log = [&] {
        return "page:\n" + tail_of(titles) + "host:\n" + tail_of(host_log());
    };

    // The page typed a name and told the host it holds unsaved work.
    ASSERT_FALSE(wait_for_line(titles, "driver:wizard-edited", 240s).empty()) << page_log();
    ASSERT_EQ(wait_for_line(titles, "host:close-guard:", 90s), "host:close-guard:{\"held\":true}")
        << page_log();

    const std::string found = run_command("xdotool search --onlyvisible --pid " +
                                          std::to_string(m_host.pid()) + " | head -1");
    const unsigned long window = std::strtoul(found.c_str(), nullptr, 10);
    ASSERT_NE(window, 0UL) << "no visible window of the host";
    ASSERT_TRUE(request_close(window));

    // The dialog is the wizard's own, shown while the window stays; its discard closes the window.
    EXPECT_TRUE(
        std::regex_match(wait_for_line(titles, "driver:leave-dialog:", 60s),
                         std::regex("driver:leave-dialog:(离开广告活动创建？|Leave campaign "
                                    "creation\\?)")))
        << page_log();
    EXPECT_TRUE(exited_cleanly(m_host.wait_for_exit(60s))) << page_log();
}

// An image chosen in the real window goes by PUT to the sandbox's HTTPS storage, whose
// self-signed certificate the window trusts through the file the sandbox wrote, and is registered.
TEST_F(ProductWindow, AnUploadedImageReachesTheSandboxStorageOverHttps) {
    start_signed_in("operator", TAVRIN_DRIVERS_DIR "/upload_asset.js");
    ASSERT_FALSE(HasFailure());
    const fs::path titles = m_home.root() / "titles.log";
    const std::string outcome = wait_for_line(titles, "driver:upload:", 240s);
    EXPECT_TRUE(std::regex_match(
        outcome, std::regex("driver:upload:status:(素材已注册，正在处理。广告审核另行"
                            "进行。|Asset registered and processing\\. Ad "
                            "moderation is separate\\.)")))
        << "page:\n"
        << tail_of(titles) << "host:\n"
        << tail_of(host_log());
}

// Business links from the sibling business app, opened by the system with the running program.
class BusinessLinks : public ProductWindow {
  protected:
    void SetUp() override {
        ProductWindow::SetUp();
        if (IsSkipped() || HasFailure()) return;
        install_link_handler(m_home);
    }

    std::string open(const std::string& link) {
        return run_command(m_home.shell_environment() + "timeout 30 xdg-open '" + link +
                           "' >/dev/null 2>&1; echo $?");
    }

    // The driver's steps, reported through the page title.
    fs::path titles() const { return m_home.root() / "titles.log"; }
    std::string wait_for_step(const std::string& prefix, std::chrono::seconds deadline) {
        const std::string step = wait_for_line(titles(), prefix, deadline);
        EXPECT_FALSE(step.empty()) << "no " << prefix << "\npage:\n"
                                   << tail_of(titles()) << "host:\n"
                                   << tail_of(host_log());
        return step;
    }

    static constexpr const char* driver = TAVRIN_DRIVERS_DIR "/business_link.js";
};

// Northwind Home (shop-0001) sells in the US through the demo account Northwind Home Ads.
TEST_F(BusinessLinks, OpenedWhileSignedInShowsTheReportsOfTheMappedAccount) {
    start_signed_in("operator", driver);
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(wait_for_step("driver:workspace", 180s).empty());

    ASSERT_EQ(open("tavrin-ads://business?view=reports&shopId=shop-0001&marketplace=US"), "0\n");
    const std::string shown = wait_for_step("driver:business:", 120s);
    EXPECT_NE(shown.find("shop-0001|"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("|account=Northwind Home Ads")) << shown;
    EXPECT_TRUE(m_host.running()) << tail_of(host_log());
}

TEST_F(BusinessLinks, OpenedBeforeSignInOpensRightAfterSignIn) {
    ASSERT_TRUE(start_running(driver));
    ASSERT_FALSE(wait_for_step("driver:sign-in-screen", 180s).empty());

    ASSERT_EQ(open("tavrin-ads://business?view=overview&shopId=shop-0001&from=2026-11-01&"
                   "to=2026-11-07&ticket=0123456789abcdef0123456789abcdef01234567"),
              "0\n");
    // Kept without the parameter the page does not know; the host did not take it as a ticket.
    EXPECT_EQ(wait_for_step("driver:kept:", 60s),
              "driver:kept:/business?view=overview&shopId=shop-0001&from=2026-11-01&to=2026-11-07");

    hand_over("operator", driver);
    ASSERT_FALSE(HasFailure());
    const std::string shown = wait_for_step("driver:business:", 180s);
    EXPECT_NE(shown.find("2026-11-01|"), std::string::npos) << shown;
    EXPECT_NE(shown.find("|heading="), std::string::npos) << shown;
    EXPECT_TRUE(m_host.running()) << tail_of(host_log());
}

}  // namespace
