/*
 * Tests the single-instance handoff. The first claim on a directory and id becomes primary and
 * registers a listen callback. A later claim becomes secondary and forwards a LaunchMessage over
 * the Unix socket, and the callback receives it. The tests also check that malformed input is
 * dropped, that a leftover socket file is replaced, that encoding round-trips and how the runtime
 * directory is chosen. Inbox links the callback to the test body, which blocks on it until
 * messages arrive.
 */
#include "window_shell/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {
using namespace window_shell;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test its own directory: mkdtemp replaces the XXXXXX in place to make a unique name.
// Errors during recursive removal are ignored so the destructor cannot throw.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavrin-si-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Collects what the listen callback delivers. The mutex and condition variable let the test block
// until delivery instead of polling.
struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LaunchMessage> messages;

    void add(LaunchMessage m) {
        std::lock_guard lock(mutex);
        messages.push_back(std::move(m));
        changed.notify_all();
    }
    // Returns true once at least count messages are stored and false after 10 seconds. The
    // predicate is checked before waiting, so messages that are already present return at once.
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return messages.size() >= count; });
    }
};

// Connects straight to the primary's socket and writes the bytes unchanged, bypassing forward and
// its encoding. If connect fails, ASSERT_EQ returns from this void helper early.
void send_raw(const fs::path& socket_path, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

TEST(SingleInstance, SecondClaimHandsItsLaunchToTheFirst) {
    TempDir dir;
    auto first = SingleInstance::claim(dir.path, "com.tavrin.test");
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_EQ((*first)->current_role(), SingleInstance::Role::primary);
    Inbox received;
    ASSERT_TRUE((*first)->listen([&](LaunchMessage m) { received.add(std::move(m)); }).has_value());

    auto second = SingleInstance::claim(dir.path, "com.tavrin.test");
    ASSERT_TRUE(second.has_value()) << second.error();
    ASSERT_EQ((*second)->current_role(), SingleInstance::Role::secondary);
    // A non-ASCII argument and an empty argument must both survive the trip exactly.
    const LaunchMessage sent{{"tavrin-ads", "--handoff=abc", "ünïcode arg", ""}, "/home/u"};
    ASSERT_TRUE((*second)->forward(sent).has_value());

    ASSERT_TRUE(received.wait_for(1));
    EXPECT_EQ(received.messages[0].args, sent.args);
    EXPECT_EQ(received.messages[0].working_directory, "/home/u");
}

TEST(SingleInstance, GarbageIsDroppedAndTheFirstGoesOn) {
    TempDir dir;
    auto first = SingleInstance::claim(dir.path, "com.tavrin.test");
    ASSERT_TRUE(first.has_value()) << first.error();
    Inbox received;
    ASSERT_TRUE((*first)->listen([&](LaunchMessage m) { received.add(std::move(m)); }).has_value());

    // Covers non-JSON, a non-string argument, a missing cwd, control bytes including a NUL, 3 <<
    // 20 = 3,145,728 bytes and an empty payload. The length-3 constructor keeps the NUL.
    for (const std::string& junk :
         {std::string("not json"), std::string("{\"args\":[1],\"cwd\":\"/\"}"),
          std::string("{\"args\":[\"a\"]}"), std::string("\0\1\2", 3), std::string(3 << 20, 'x'),
          std::string()}) {
        send_raw((*first)->socket_path(), junk);
    }
    auto second = SingleInstance::claim(dir.path, "com.tavrin.test");
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE((*second)->forward({{"tavrin-ads"}, "/"}).has_value());
    ASSERT_TRUE(received.wait_for(1));
    // Gives any junk that was wrongly accepted time to arrive after the good message, so the exact
    // count below can catch it.
    std::this_thread::sleep_for(100ms);
    std::lock_guard lock(received.mutex);
    ASSERT_EQ(received.messages.size(), 1u) << "only the well-formed launch arrives";
    EXPECT_EQ(received.messages[0].args, std::vector<std::string>{"tavrin-ads"});
}

TEST(SingleInstance, ALeftoverSocketOfAnEndedProcessIsReplaced) {
    TempDir dir;
    // What a crashed first process leaves behind: the socket file, but no lock holder.
    { std::ofstream(dir.path / "com.tavrin.test.sock") << "stale"; }
    // The existing regular file at the socket path must not block the claim from becoming primary.
    auto first = SingleInstance::claim(dir.path, "com.tavrin.test");
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_EQ((*first)->current_role(), SingleInstance::Role::primary);
    Inbox received;
    ASSERT_TRUE((*first)->listen([&](LaunchMessage m) { received.add(std::move(m)); }).has_value());
    auto second = SingleInstance::claim(dir.path, "com.tavrin.test");
    ASSERT_TRUE((*second)->forward({{"tavrin-ads", "x"}, "/"}).has_value());
    EXPECT_TRUE(received.wait_for(1));
}

TEST(SingleInstance, LaunchMessagesRoundTrip) {
    const LaunchMessage m{{"a", "b c", "--handoff=x"}, "/tmp"};
    auto back = decode_launch_message(encode_launch_message(m));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->args, m.args);
    EXPECT_EQ(back->working_directory, m.working_directory);
}

TEST(SingleInstance, RuntimeDirectoryPrefersXdg) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because the pointer from getenv is not guaranteed to stay valid after later setenv
    // calls.
    const std::string restore = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(runtime_directory().value(), fs::path("/run/user/4242"));
    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    auto fallback = runtime_directory();
    ASSERT_TRUE(fallback.has_value()) << fallback.error();
    // A relative XDG_RUNTIME_DIR is not used, and the result falls back to a directory directly
    // under /tmp.
    EXPECT_EQ(fallback->parent_path(), fs::path("/tmp"));
    if (saved != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
    } else {
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}
}  // namespace
