#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/result.hpp"

namespace sandbox {

enum class seed_kind { demo, large };
enum class reset_mode { keep_data, reset_to_seed };
enum class control_mode { disabled, enabled };

struct service_options {
  std::string host = "127.0.0.1";
  int port = 4200;
  std::string db_path;  // empty: the default file under the user's data directory
  reset_mode reset = reset_mode::keep_data;
  seed_kind seed = seed_kind::demo;
  std::int64_t token_ttl_seconds = 3600;
  control_mode control = control_mode::disabled;
  // Seconds between generated notifications for the demo users; 0 turns the generator off.
  std::int64_t notification_interval_seconds = 0;
  // Seconds each automatic step of an Amazon authorization request takes; 0 means the steps move
  // only through the control endpoint or the consent page.
  std::int64_t authorization_step_seconds = 3;
  std::size_t worker_threads = 96;
  std::size_t max_body_bytes = 4 * 1024 * 1024;
};

struct parsed_command_line {
  service_options options;
  bool show_help = false;
};

result<parsed_command_line> parse_command_line(const std::vector<std::string>& args);
std::string usage_text();
std::string default_database_path();
const char* seed_name(seed_kind seed);

}  // namespace sandbox
