/*
 * Holds the shared service state and answers two questions for handlers: the current time on the
 * sandbox clock and the origin to put in links. The clock is the system clock shifted by
 * clock_offset_ms, so every change to the offset moves all later now_ms readings.
 */
#include "sandbox/app.hpp"

#include <cctype>
#include <chrono>

#include "sandbox/crypto.hpp"

namespace sandbox {

App::App(ServiceOptions o, std::unique_ptr<Database> d)
    : options(std::move(o)), db(std::move(d)), token_secret(random_bytes(32)) {
    authorization_step_ms = options.authorization_step_seconds * 1000;
}

std::int64_t App::now_ms() const {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return now.count() + clock_offset_ms.load();
}

std::string App::public_origin(const httplib::Request& req) const {
    std::string host = req.get_header_value("Host");
    // Only host-name characters: the origin ends up in links and pages the service renders.
    bool plain = !host.empty() && host.size() < 256;
    for (char c : host) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' ||
              c == '[' || c == ']')) {
            plain = false;
        }
    }
    // A missing Host, one of 256 bytes or more, or one with other characters falls back to the
    // configured host and port.
    if (!plain) host = options.host + ":" + std::to_string(options.port);
    return "http://" + host;
}

}  // namespace sandbox
