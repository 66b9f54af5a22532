#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/result.hpp"

namespace sandbox {

enum class SeedKind { demo, large };
enum class ResetMode { keep_data, reset_to_seed };
enum class ControlMode { disabled, enabled };

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 4200;
    std::string db_path;  // empty: the default file under the user's data directory
    ResetMode reset = ResetMode::keep_data;
    SeedKind seed = SeedKind::demo;
    std::int64_t token_ttl_seconds = 3600;
    ControlMode control = ControlMode::disabled;
    // Seconds between generated notifications for the demo users; 0 turns the generator off.
    std::int64_t notification_interval_seconds = 0;
    // Seconds each automatic step of an Amazon authorization request takes; 0 means the steps move
    // only through the control endpoint or the consent page.
    std::int64_t authorization_step_seconds = 3;
    // The HTTPS listener that takes asset uploads, always on loopback; 0 picks a free port.
    int upload_port = 0;
    // Where to write that listener's certificate (PEM) at start, so a local client can trust it;
    // empty: nowhere.
    std::string upload_certificate_path;
    // The largest file an upload address accepts.
    std::size_t upload_max_bytes = std::size_t{100} * 1024 * 1024;
    std::size_t worker_threads = 96;
    std::size_t max_body_bytes = 4 * 1024 * 1024;
    // From the first byte of a request to the end of its head; a client slower than this is
    // dropped.
    std::int64_t head_deadline_ms = 10000;
};

struct ParsedCommandLine {
    ServiceOptions options;
    bool show_help = false;
};

Result<ParsedCommandLine> parse_command_line(const std::vector<std::string>& args);
std::string usage_text();
std::string default_database_path();
const char* seed_name(SeedKind seed);

}  // namespace sandbox
