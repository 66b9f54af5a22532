// Several real processes on one session file: no reader ever sees a torn file, and a writer
// killed mid-loop leaves a valid file and a free lock.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tavrin_session/lock.hpp"
#include "tavrin_session/store.hpp"
#include "test_support.hpp"

namespace tavrin_session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Child;
using testing::RuntimeDirTest;

// Large tokens widen the window in which a non-atomic write would be caught half done.
constexpr const char* k_padding = "16384";

class SessionProcesses : public RuntimeDirTest {};

TEST_F(SessionProcesses, ConcurrentWritersNeverShowReadersATornFile) {
    constexpr int writers = 3;
    std::vector<Child> children;
    for (int i = 0; i < writers; ++i) {
        children.push_back(Child::spawn(
            {SESSION_PEER_PATH, "write-loop", std::to_string(i), "25", k_padding, "2"}));
    }

    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    auto reader = [&] {
        while (writing.load()) {
            std::ifstream file(session_path(), std::ios::binary);
            if (!file.is_open()) continue;  // before the first write
            const std::string text((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
            const auto session = store::parse(text);
            const bool whole = session && session->access_token.size() > 16384 &&
                               session->refresh_token.size() > 16384;
            if (!whole) ++torn;
            ++reads;
        }
    };
    std::thread first_reader(reader);
    std::thread second_reader(reader);

    for (Child& child : children) {
        EXPECT_EQ(child.wait(45s), 0) << "a writer failed or hung";
    }
    writing = false;
    first_reader.join();
    second_reader.join();

    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(store::read());
    // Each writer's temporary file was renamed away on its last write.
    for (const auto& entry : fs::directory_iterator(runtime())) {
        EXPECT_EQ(entry.path().filename().string().find("tavrin-session.tmp."), std::string::npos)
            << entry.path();
    }
}

TEST_F(SessionProcesses, WriterKilledMidLoopLeavesAValidFileAndAFreeLock) {
    Child writer = Child::spawn({SESSION_PEER_PATH, "write-loop", "7", "0", k_padding, "0"});
    ASSERT_EQ(writer.read_line(), "started");
    // Let it get well into its loop, so the kill lands among lock, write and rename.
    std::string seen;
    int changes = 0;
    for (int i = 0; i < 2000 && changes < 25; ++i) {
        if (const auto session = store::read(); session && session->access_token != seen) {
            seen = session->access_token;
            ++changes;
        }
    }
    writer.kill(SIGKILL);
    ASSERT_EQ(writer.wait(), 128 + SIGKILL);

    EXPECT_TRUE(store::read()) << "the session file must still be whole";
    const auto lock = SessionLock::try_acquire();
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->has_value()) << "the kernel releases a dead process's lock";
}

TEST_F(SessionProcesses, WritersInTightLoopsAllGetTheirTurn) {
    // Each writer re-takes the lock the moment it lets go; a waiter that only looked every 50 ms
    // would almost never find it free, and one writer would make nearly every write.
    Child first = Child::spawn({SESSION_PEER_PATH, "write-loop", "a", "0", "0", "0"});
    Child second = Child::spawn({SESSION_PEER_PATH, "write-loop", "b", "0", "0", "0"});
    ASSERT_EQ(first.read_line(), "started");
    ASSERT_EQ(second.read_line(), "started");

    std::map<std::string, int> writes_seen;
    std::string last_token;
    int seen = 0;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (seen < 100 && std::chrono::steady_clock::now() < give_up) {
        const auto session = store::read();
        if (!session || session->access_token == last_token) continue;
        last_token = session->access_token;
        ++writes_seen[session->user_key.value_or("")];
        ++seen;
    }
    ASSERT_EQ(seen, 100);
    EXPECT_GE(writes_seen["writer-a"], 10);
    EXPECT_GE(writes_seen["writer-b"], 10);
}

}  // namespace
}  // namespace tavrin_session
