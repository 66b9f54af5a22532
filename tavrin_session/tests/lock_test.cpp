/*
 * Tests the session lock in a per-test runtime directory. try_acquire tells an error apart from a
 * busy lock: it returns an error result for an error and an empty optional when busy.
 * lock::acquire_with_timeout fails in both cases. Within one process, a second open of the lock
 * file is refused while the first is held, and a moved lock is released only by its new owner. A
 * peer process started from SESSION_PEER_PATH holds the lock to check waiting across processes.
 */
#include "tavrin_session/lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"

namespace tavrin_session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Child;
using testing::RuntimeDirTest;

class SessionLockTest : public RuntimeDirTest {};

TEST_F(SessionLockTest, EachOpenFileExcludesTheOthersEvenInOneProcess) {
    auto first = SessionLock::try_acquire();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->has_value());
    EXPECT_TRUE(fs::exists(runtime() / "tavrin-session.lock"));  // missing directory created

    // The second call opens the lock file again, and it must come back busy even though the holder
    // is in this same process.
    auto second = SessionLock::try_acquire();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->has_value());
    EXPECT_FALSE(lock::acquire_with_timeout(0ms)) << "a zero wait still makes one attempt";

    first->reset();  // release
    auto third = lock::acquire_with_timeout(0ms);
    ASSERT_TRUE(third);
    EXPECT_TRUE(fs::exists(runtime() / "tavrin-session.lock")) << "the lock file is never deleted";
}

TEST_F(SessionLockTest, MovedLockIsReleasedOnce) {
    auto taken = lock::acquire_with_timeout(0ms);
    ASSERT_TRUE(taken);
    // After the move, resetting the moved-from optional must not release anything; only the call
    // on moved frees the lock.
    SessionLock moved = std::move(*taken);
    taken.reset();
    EXPECT_FALSE(lock::acquire_with_timeout(0ms));
    moved.release();
    EXPECT_TRUE(lock::acquire_with_timeout(0ms));
}

TEST_F(SessionLockTest, UnusableLockPathIsAnError) {
    testing::write_text(runtime(), "a file, not a directory");
    const auto attempt = SessionLock::try_acquire();
    ASSERT_FALSE(attempt);
    EXPECT_FALSE(attempt.error().message.empty());
    EXPECT_FALSE(lock::acquire_with_timeout(0ms));
}

TEST_F(SessionLockTest, HeldByAnotherProcessTheWaitEndsBusy) {
    Child holder = Child::spawn({SESSION_PEER_PATH, "hold"});
    ASSERT_EQ(holder.read_line(), "held");

    const auto started = std::chrono::steady_clock::now();
    const auto attempt = lock::acquire_with_timeout(5000ms);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(attempt);
    // The deadline is measured on the monotonic clock, so the full wait is part of the contract.
    EXPECT_GE(waited, 5000ms);

    holder.write_line("release");
    ASSERT_EQ(holder.read_line(), "released");
    EXPECT_TRUE(lock::acquire_with_timeout(0ms));
}

TEST_F(SessionLockTest, AcquiresOnceTheOtherProcessReleases) {
    // The peer lets go on its own after 300 ms, so the 5000 ms wait ends early and holds the lock.
    Child holder = Child::spawn({SESSION_PEER_PATH, "hold", "300"});
    ASSERT_EQ(holder.read_line(), "held");
    ASSERT_FALSE(lock::acquire_with_timeout(0ms));

    const auto attempt = lock::acquire_with_timeout(5000ms);
    ASSERT_TRUE(attempt);
    // The holder released and is still running: the lock came from the release, not its exit.
    EXPECT_EQ(holder.read_line(), "released");
    EXPECT_FALSE(holder.wait(0ms));
}

}  // namespace
}  // namespace tavrin_session
