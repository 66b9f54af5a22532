// Session write cost: one lock-write-release uncontended, and competing writer processes.
// Contended runs report per-writer counts, because the lock is taken by polling (50 ms steps) and
// fairness between processes is what an operator would notice first.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "tavrin_session/ipc.hpp"
#include "tavrin_session/lock.hpp"
#include "tavrin_session/store.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tavrin_session::Session;

// Creates a fresh temporary directory and sets `TAVRIN_SESSION_RUNTIME_DIR` to it for the whole
// process. Forked writers inherit the variable. The destructor removes the directory and
// everything in it.
class ScratchRuntime {
  public:
    ScratchRuntime() {
        std::string pattern = fs::temp_directory_path() / "tavrin-session-bench.XXXXXX";
        // `mkdtemp` replaces the XXXXXX in place. Without a directory nothing can be measured, so
        // the process aborts.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_dir = pattern;
        ::setenv("TAVRIN_SESSION_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    ~ScratchRuntime() {
        std::error_code ignored;
        // The overload taking `error_code` does not throw, so a failed clean-up cannot escape the
        // destructor.
        fs::remove_all(m_dir, ignored);
    }
    ScratchRuntime(const ScratchRuntime&) = delete;
    ScratchRuntime& operator=(const ScratchRuntime&) = delete;

  private:
    fs::path m_dir;
};

// `serial` makes each write's access token, `expires_at` and `updated_at` differ. The token
// lengths, roughly 700, 200 and 600 characters, keep the record near a realistic size.
Session session_for(const std::string& user, std::int64_t serial) {
    Session s;
    s.access_token =
        "eyJhbGciOiJSUzI1NiJ9.access." + std::to_string(serial) + std::string(700, 'a');
    s.refresh_token = "refresh." + std::string(200, 'r');
    s.id_token = "eyJhbGciOiJSUzI1NiJ9.id." + std::string(600, 'i');
    s.expires_at = 1'800'000'000'000 + serial;
    s.org_id = "org-1";
    s.user_key = user;
    s.scopes = {"ads:campaign:read", "ads:campaign:manage", "ads:report:read", "ads:rule:manage"};
    s.updated_at = serial;
    s.updated_by = "bench";
    return s;
}

bool lock_write_release(const Session& session) {
    // `held` stays alive until the return completes, so the write runs while the lock result
    // exists. A wait longer than five seconds counts as a failed write.
    auto held = tavrin_session::lock::acquire_with_timeout(5000ms);
    if (!held) return false;
    return static_cast<bool>(tavrin_session::store::write_unlocked(session));
}

void lock_write_release(benchmark::State& state) {
    ScratchRuntime runtime;
    std::int64_t serial = 0;
    for (auto _ : state) {
        // The serial is counted up each time round, so no two writes in a run store the same
        // record.
        if (!lock_write_release(session_for("u1", ++serial))) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(lock_write_release)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole command as the UI invokes it: argument checks, time stamp, lock, guard, write.
void write_session_credential_command(benchmark::State& state) {
    ScratchRuntime runtime;
    std::int64_t serial = 0;
    for (auto _ : state) {
        const Session s = session_for("u1", ++serial);
        // The optional members are dereferenced because `session_for` always sets `id_token`,
        // `org_id` and `user_key`.
        const nlohmann::json args = {
            {"accessToken", s.access_token},
            {"refreshToken", s.refresh_token},
            {"idToken", *s.id_token},
            {"expiresAt", s.expires_at},
            {"orgId", *s.org_id},
            {"userKey", *s.user_key},
            {"scopes", s.scopes},
            {"updatedBy", s.updated_by},
        };
        if (!tavrin_session::ipc::write_session_credential(args)) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(write_session_credential_command)->Repetitions(5)->ReportAggregatesOnly(true);

// A writer process: waits for the start signal, then writes for `run_for`, pausing `pause`
// between writes, and reports how many writes it made.
[[noreturn]] void writer_process(int id, int start_fd, int report_fd,
                                 std::chrono::milliseconds run_for,
                                 std::chrono::milliseconds pause) {
    char go = 0;
    (void)!::read(start_fd, &go, 1);
    const auto end = std::chrono::steady_clock::now() + run_for;
    long writes = 0;
    long busy = 0;
    for (std::int64_t serial = 1; std::chrono::steady_clock::now() < end; ++serial) {
        if (lock_write_release(session_for("writer-" + std::to_string(id), serial))) {
            ++writes;
        } else {
            ++busy;
        }
        // With a pause of 0 the writer retries at once, which gives the highest contention.
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    // Both figures go out in one 16-byte write. That is smaller than `PIPE_BUF`, so reports from
    // different writers cannot interleave. `_exit` keeps the child from returning into the
    // benchmark and running the copied `ScratchRuntime` destructor, which would delete the shared
    // directory.
    const long report[2] = {writes, busy};
    (void)!::write(report_fd, report, sizeof report);
    ::_exit(0);
}

void competing_writers(benchmark::State& state) {
    // The first argument is the number of writers. The second is the pause between writes, in
    // milliseconds.
    const int writers = static_cast<int>(state.range(0));
    const auto pause = std::chrono::milliseconds(state.range(1));
    constexpr auto run_for = 2000ms;
    ScratchRuntime runtime;
    std::vector<long> counts;
    long busy_total = 0;
    for (auto _ : state) {
        int start[2];
        int report[2];
        if (::pipe(start) != 0 || ::pipe(report) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        std::vector<pid_t> children;
        for (int id = 0; id < writers; ++id) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(start[1]);
                ::close(report[0]);
                writer_process(id, start[0], report[1], run_for, pause);
            }
            children.push_back(pid);
        }
        ::close(start[0]);
        ::close(report[1]);
        ::close(start[1]);  // end of file on the start pipe releases every writer at once
        counts.clear();
        for (int i = 0; i < writers; ++i) {
            long figures[2] = {0, 0};
            // A writer whose report is short or missing is left out of `counts` and of the busy
            // total.
            if (::read(report[0], figures, sizeof figures) ==
                static_cast<ssize_t>(sizeof figures)) {
                counts.push_back(figures[0]);
                busy_total += figures[1];
            }
        }
        ::close(report[0]);
        for (const pid_t pid : children) ::waitpid(pid, nullptr, 0);
    }
    // Sorting puts the slowest writer first and the fastest last, for `min_writer` and
    // `max_writer`.
    std::sort(counts.begin(), counts.end());
    const long total = std::accumulate(counts.begin(), counts.end(), 0L);
    const double seconds = std::chrono::duration<double>(run_for).count();
    // Throughput is the total over the fixed two-second run. For example, 300 writes in all gives
    // 150 per second.
    state.counters["writes_per_s"] = static_cast<double>(total) / seconds;
    state.counters["min_writer"] = counts.empty() ? 0.0 : static_cast<double>(counts.front());
    state.counters["max_writer"] = counts.empty() ? 0.0 : static_cast<double>(counts.back());
    state.counters["busy_answers"] = static_cast<double>(busy_total);
    std::string label = "per-writer writes:";
    for (const long count : counts) label.append(" ").append(std::to_string(count));
    state.SetLabel(label);
}
// The argument product gives 3 × 3 = 9 runs, each with one iteration. Real time is measured
// because the work happens in the child processes, not on the timing thread.
BENCHMARK(competing_writers)
    ->ArgNames({"writers", "pause_ms"})
    ->ArgsProduct({{2, 4, 8}, {0, 2, 20}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
