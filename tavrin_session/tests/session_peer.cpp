// A second process for the session tests: it holds the session lock or writes sessions in a loop
// through the same library, the way another app of the platform would.
//
//   session_peer hold [RELEASE_AFTER_MS]   take the lock, print "held"; release after the time (or
//                                          when a line or end of input arrives on stdin), print
//                                          "released", then wait for end of input
//   session_peer write-loop ID COUNT PAD PAUSE_MS
//                                          write COUNT sessions (0: forever) of user "writer-ID"
//                                          with PAD bytes of token, pausing between writes like an
//                                          app would; print "started" after the first write and
//                                          "done <busy answers>" at the end. A busy lock is
//                                          retried: it is a legitimate answer under contention.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tavrin_session/ipc.hpp"
#include "tavrin_session/lock.hpp"

namespace {

using namespace std::chrono_literals;

int hold(long release_after_ms) {
    auto held = tavrin_session::lock::acquire_with_timeout(10s);
    if (!held) {
        std::cerr << "could not take the lock\n";
        return 1;
    }
    std::cout << "held" << std::endl;
    if (release_after_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(release_after_ms));
    } else {
        std::string line;
        std::getline(std::cin, line);
    }
    held.reset();
    std::cout << "released" << std::endl;
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    return 0;
}

int write_loop(const std::string& id, long count, std::size_t pad, long pause_ms) {
    const std::string padding(pad, 'x');
    long busy = 0;
    for (long i = 0; count == 0 || i < count; ++i) {
        if (i > 0 && pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        nlohmann::json args = {
            {"accessToken", "access-" + id + "-" + std::to_string(i) + "-" + padding},
            {"refreshToken", "refresh-" + id + "-" + padding},
            {"idToken", nullptr},
            {"expiresAt", 1'000 + i},
            {"orgId", "o1"},
            {"userKey", "writer-" + id},
            {"scopes", {"ads:campaign:read", "ads:campaign:manage"}},
            {"updatedBy", "peer-" + id},
        };
        auto done = tavrin_session::ipc::write_session_credential(args);
        while (!done && done.error() == tavrin_session::ipc::k_lock_busy) {
            ++busy;
            done = tavrin_session::ipc::write_session_credential(args);
        }
        if (!done) {
            std::cerr << "write " << i << " failed: " << done.error() << "\n";
            return 1;
        }
        if (i == 0) std::cout << "started" << std::endl;
    }
    std::cout << "done " << busy << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc <= 3) return hold(argc == 3 ? std::stol(argv[2]) : 0);
    if (mode == "write-loop" && argc == 6) {
        return write_loop(argv[2], std::stol(argv[3]), std::stoul(argv[4]), std::stol(argv[5]));
    }
    std::cerr << "usage: session_peer hold [MS] | write-loop ID COUNT PAD PAUSE_MS\n";
    return 2;
}
