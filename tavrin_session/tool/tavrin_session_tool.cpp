// tavrin-session: read, write, clear and watch the shared sign-in from a terminal.
// Exit status: 0 success, 1 the command failed (its error on standard error), 2 usage error.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin_session/ipc.hpp"
#include "tavrin_session/watch.hpp"

namespace {

namespace ipc = tavrin_session::ipc;
namespace watch = tavrin_session::watch;

// Exit status for success; the other two constants below are for a command that ran and failed,
// and for a command line that was rejected before anything ran.
constexpr int k_ok = 0;
constexpr int k_failed = 1;
constexpr int k_usage = 2;

// The same text serves two paths: help prints it to standard output with status 0, and every usage
// error prints it to standard error after its message.
constexpr std::string_view k_usage_text =
    "usage: tavrin-session read\n"
    "       tavrin-session write [ARGUMENTS-JSON]   (standard input when omitted)\n"
    "       tavrin-session clear\n"
    "       tavrin-session watch [--interval-ms N]\n"
    "\n"
    "read   prints the stored session view, the signed-out view, or null\n"
    "write  writes a session; ARGUMENTS-JSON holds accessToken, refreshToken, idToken, expiresAt,\n"
    "       orgId, userKey, scopes, updatedBy and optionally expectedSession\n"
    "clear  signs out\n"
    "watch  prints one JSON line per change event until interrupted\n"
    "\n"
    "The runtime directory is TAVRIN_SESSION_RUNTIME_DIR, else ~/.tavrin/runtime.\n";

// Returns 2 so that callers can write `return usage_error(...)` in one step.
int usage_error(std::string_view message) {
    std::cerr << "tavrin-session: " << message << "\n" << k_usage_text;
    return k_usage;
}

// A falsy result carries an error string, which goes to standard error with status 1. Otherwise
// the JSON value goes to standard output.
int finish(const ipc::CommandResult& result) {
    if (!result) {
        std::cerr << result.error() << "\n";
        return k_failed;
    }
    // The value is printed compact on one line, with non-ASCII kept as UTF-8. Invalid UTF-8 is
    // replaced by U+FFFD instead of making dump throw.
    std::cout << result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return k_ok;
}

int run_write(const std::vector<std::string_view>& rest) {
    // With no argument the JSON is read from standard input instead.
    if (rest.size() > 1) return usage_error("write takes at most one argument");
    std::string text;
    if (rest.empty()) {
        // Reads until end of input, so an interactive user must send EOF. Empty input fails to
        // parse and becomes a usage error.
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        text = std::string(rest.front());
    }
    // Only JSON syntax is checked here. Bad or missing fields are left to
    // write_session_credential, whose failure exits with 1 through finish.
    nlohmann::json args = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) return usage_error("write: the arguments are not valid JSON");
    return finish(ipc::write_session_credential(args));
}

int run_watch(const std::vector<std::string_view>& rest) {
    std::chrono::milliseconds interval = watch::k_host_interval;
    if (!rest.empty()) {
        // Only the exact pair is accepted. Both "--interval-ms" alone and an extra third word are
        // usage errors.
        if (rest.size() != 2 || rest[0] != "--interval-ms") {
            return usage_error("watch takes only --interval-ms N");
        }
        long long value = 0;
        try {
            std::size_t used = 0;
            // Trailing text is caught by comparing the consumed length: for "250ms", used is 3 of
            // 5, so the value becomes 0. An out-of-range number throws and also becomes 0.
            value = std::stoll(std::string(rest[1]), &used);
            if (used != rest[1].size()) value = 0;
        } catch (const std::exception&) {
            value = 0;
        }
        // Zero stands for every rejected form, so "0", "-5", "abc" and "250ms" all end here.
        if (value <= 0) return usage_error("--interval-ms needs a positive whole number");
        interval = std::chrono::milliseconds(value);
    }

    // Wait for a stop signal in this thread so the watcher can be stopped and joined cleanly.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGHUP);
    // The mask is set before the watcher thread is spawned, so that thread inherits it. The
    // signals then stay pending for sigwait below instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    // Held for the whole of one change, so that all of its event lines are written as one block.
    std::mutex output;
    auto watcher =
        watch::spawn_session_watcher(interval, [&](const tavrin_session::SessionChange& change) {
            const std::lock_guard lock(output);
            for (const watch::Event& event : watch::events_for(change)) {
                nlohmann::ordered_json line;
                line["event"] = event.name;
                line["payload"] = event.payload;
                // std::endl flushes every line, so a reader on a pipe sees each event at once. The
                // ordered_json keeps "event" before "payload".
                std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                          << std::endl;
            }
        });
    if (!watcher.running()) {
        std::cerr << "tavrin-session: cannot start the watcher thread\n";
        return k_failed;
    }
    // Goes to standard error so that standard output holds only JSON lines.
    std::cerr << "watching " << tavrin_session::store::session_file().string() << "\n";
    int received = 0;
    // Blocks until SIGINT, SIGTERM or SIGHUP arrives. The watcher is then stopped, and the exit
    // status is 0 whichever signal it was.
    sigwait(&stop_signals, &received);
    watcher.stop();
    return k_ok;
}

}  // namespace

static int run_command(int argc, char** argv) {
    if (argc < 2) return usage_error("missing command");
    const std::string_view command = argv[1];
    // The views point into argv, which lives as long as the program.
    const std::vector<std::string_view> rest(argv + 2, argv + argc);
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << k_usage_text;
        return k_ok;
    }
    if (command == "read") {
        if (!rest.empty()) return usage_error("read takes no arguments");
        return finish(ipc::read_session_credential(nullptr));
    }
    if (command == "write") return run_write(rest);
    if (command == "clear") {
        if (!rest.empty()) return usage_error("clear takes no arguments");
        return finish(ipc::clear_session_credential(nullptr));
    }
    if (command == "watch") return run_watch(rest);
    // The unknown word is quoted in the message, and the status is 2.
    return usage_error("unknown command \"" + std::string(command) + "\"");
}

int main(int argc, char** argv) {
    try {
        // Exceptions escaping a command end with status 1, not 2.
        return run_command(argc, argv);
    } catch (const std::exception& error) {
        // Out of memory or a broken standard stream: say so rather than abort.
        std::cerr << "tavrin-session: " << error.what() << "\n";
        return k_failed;
    }
}
