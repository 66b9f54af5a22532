// Whether a session write reaches the disk before it replaces the stored session. This program
// stands between the session library and the C library's fsync and rename (its own definitions
// win at link time) and records what was flushed and renamed, in order, before passing each call
// on.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tavrin_session/store.hpp"
#include "test_support.hpp"

namespace {

std::mutex g_calls_mutex;
std::vector<std::string> g_calls;

void record(std::string call) {
    std::lock_guard lock(g_calls_mutex);
    g_calls.push_back(std::move(call));
}

std::string path_of(int fd) {
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
}

template <class Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = next_definition<int (*)(int)>("fsync");
    record("fsync " + path_of(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto real = next_definition<int (*)(const char*, const char*)>("rename");
    record(std::string("rename ") + from + " -> " + to);
    return real(from, to);
}

namespace tavrin_session {
namespace {

namespace fs = std::filesystem;

class DurableWrite : public testing::RuntimeDirTest {
  protected:
    void SetUp() override {
        RuntimeDirTest::SetUp();
        std::lock_guard lock(g_calls_mutex);
        g_calls.clear();
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(g_calls_mutex);
        return g_calls;
    }
};

TEST_F(DurableWrite, FlushesTheTemporaryFileBeforeTheRenameAndTheDirectoryAfter) {
    // Both a first write and a replacement must be durable.
    for (const char* access : {"access-1", "access-2"}) {
        {
            std::lock_guard lock(g_calls_mutex);
            g_calls.clear();
        }
        ASSERT_TRUE(
            store::write_unlocked(testing::sample_session("u1", access, 1'000 + access[7])));

        const fs::path dir = fs::canonical(runtime());
        const fs::path file = dir / "tavrin-session.json";
        const auto seen = calls();
        ASSERT_EQ(seen.size(), 3u) << access;
        // The temporary file is the one flushed and then renamed onto the session file.
        ASSERT_EQ(seen[0].rfind("fsync ", 0), 0u) << seen[0];
        const std::string temporary = seen[0].substr(6);
        EXPECT_NE(temporary, file.string());
        EXPECT_EQ(fs::path(temporary).parent_path(), dir);
        EXPECT_EQ(seen[1], "rename " + temporary + " -> " + file.string());
        EXPECT_EQ(seen[2], "fsync " + dir.string());
        EXPECT_EQ(testing::read_text(file).find(access) != std::string::npos, true) << access;
    }
}

}  // namespace
}  // namespace tavrin_session
