/*
 * Turns the server's command-line arguments into parsed options, checking each flag's value as it
 * goes and returning a bad_request error at the first problem. parse_command_line walks the
 * arguments once. It uses parse_integer for ranged numbers and default_database_path to fill in
 * the database path when no --db was given. usage_text describes the same flags for --help, and
 * seed_name maps a SeedKind back to its flag spelling.
 */
#include "sandbox/options.hpp"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace sandbox {
namespace {

// Accepts text only if all of it is a base-10 integer within [min, max]. An empty string, a
// leading '+' or space, trailing characters or an out-of-range value all give the same error
// naming the flag. For example, parse_integer("--port", "70000", 0, 65535) fails with: --port
// expects a whole number from 0 to 65535, got "70000".
Result<std::int64_t> parse_integer(const std::string& flag, std::string_view text, std::int64_t min,
                                   std::int64_t max) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return bad_request(flag + " expects a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", got \"" + std::string(text) + "\"");
    }
    return value;
}

}  // namespace

// Any value other than large is reported as demo.
const char* seed_name(SeedKind seed) {
    return seed == SeedKind::large ? "large" : "demo";
}

// Uses $XDG_DATA_HOME when it is set and non-empty, otherwise $HOME/.local/share, otherwise the
// current directory. With HOME=/home/u and no XDG_DATA_HOME, the result is
// /home/u/.local/share/<sandbox folder>/sandbox.sqlite3. No folder is created here.
std::string default_database_path() {
    std::filesystem::path base(".");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return (base / "tavrin-ads-sandbox" / "sandbox.sqlite3").string();
}

std::string usage_text() {
    return "usage: tavrin-sandbox [options]\n"
           "  --host <address>            address to listen on (default 127.0.0.1)\n"
           "  --port <port>               port to listen on, 0 picks a free one (default 4200)\n"
           "  --db <path>                 database file, or :memory: (default under "
           "$XDG_DATA_HOME)\n"
           "  --reset                     replace the stored data with the seed\n"
           "  --seed demo|large           data set for a new or reset database (default demo)\n"
           "  --token-ttl <seconds>       lifetime of access tokens (default 3600)\n"
           "  --upload-port <port>        HTTPS port for uploads on 127.0.0.1, 0 picks a free one "
           "(default 0)\n"
           "  --upload-certificate <file> write the upload listener's certificate there (PEM)\n"
           "  --enable-control            serve the /__sandbox control endpoints\n"
           "  --notification-interval <s> push a generated notification every s seconds (default "
           "off)\n"
           "  --authorization-step <s>    seconds per automatic authorization step, 0 = manual "
           "(default 3)\n"
           "  --help                      show this text\n";
}

// Later flags overwrite earlier ones. --help only sets show_help, so parsing still runs to the end
// and an unknown option after --help still fails. The default database path is filled in only
// after the loop, so a --db anywhere in the list wins over it.
Result<ParsedCommandLine> parse_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine out;
    auto& o = out.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A view of the argument, not a copy: GCC's optimiser misreads a string moved out of a
        // Result here as uninitialised and a release build stops on it.
        auto value = [&](const std::string& flag) -> Result<std::string_view> {
            // Advancing i here makes the for loop skip the value, so "--db --reset" stores
            // "--reset" as the path rather than treating it as a flag.
            if (i + 1 >= args.size()) return bad_request(flag + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            out.show_help = true;
        } else if (a == "--host") {
            auto v = TAVRIN_TRY(value(a));
            if (v.empty()) return bad_request("--host needs an address");
            o.host = std::string(v);
        } else if (a == "--port") {
            auto v = TAVRIN_TRY(value(a));
            // Port 0 is accepted and later means the listener picks a free port.
            auto n = TAVRIN_TRY(parse_integer(a, v, 0, 65535));
            o.port = static_cast<int>(n);
        } else if (a == "--upload-port") {
            auto v = TAVRIN_TRY(value(a));
            auto n = TAVRIN_TRY(parse_integer(a, v, 0, 65535));
            o.upload_port = static_cast<int>(n);
        } else if (a == "--upload-certificate") {
            auto v = TAVRIN_TRY(value(a));
            if (v.empty()) return bad_request("--upload-certificate needs a file");
            o.upload_certificate_path = std::string(v);
        } else if (a == "--db") {
            auto v = TAVRIN_TRY(value(a));
            if (v.empty()) return bad_request("--db needs a path");
            o.db_path = std::string(v);
        } else if (a == "--reset") {
            o.reset = ResetMode::reset_to_seed;
        } else if (a == "--seed") {
            auto v = TAVRIN_TRY(value(a));
            if (v == "demo")
                o.seed = SeedKind::demo;
            else if (v == "large")
                o.seed = SeedKind::large;
            else
                return bad_request("--seed expects demo or large, got \"" + std::string(v) + "\"");
        } else if (a == "--token-ttl") {
            auto v = TAVRIN_TRY(value(a));
            // The upper bound is 30 days in seconds (2592000); a TTL of 0 is refused.
            auto n = TAVRIN_TRY(parse_integer(a, v, 1, 30LL * 24 * 3600));
            o.token_ttl_seconds = n;
        } else if (a == "--enable-control") {
            o.control = ControlMode::enabled;
        } else if (a == "--notification-interval") {
            auto v = TAVRIN_TRY(value(a));
            // 0 leaves the generator off; the bound is one day (86400 s).
            auto n = TAVRIN_TRY(parse_integer(a, v, 0, 24 * 3600));
            o.notification_interval_seconds = n;
        } else if (a == "--authorization-step") {
            auto v = TAVRIN_TRY(value(a));
            auto n = TAVRIN_TRY(parse_integer(a, v, 0, 3600));
            o.authorization_step_seconds = n;
        } else {
            return bad_request("unknown option \"" + a + "\"");
        }
    }
    if (o.db_path.empty()) o.db_path = default_database_path();
    return out;
}

}  // namespace sandbox
