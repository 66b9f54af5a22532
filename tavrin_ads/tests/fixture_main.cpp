// The real host with a fixture page instead of the UI, for the desktop tests and the benchmark.
// TAVRIN_TEST_TITLE_LOG names the file that receives every page title, and the line
// "ui-started:<ms>" when the embedded UI announces that its bundle runs, and
// "host:close-guard:<payload>" for each declaration of unsaved work the host receives, and each
// step a driver reports with the event "tavrin-test-step";
// TAVRIN_TEST_FOREIGN_URL is answered by the extra command "fixture_foreign_url";
// TAVRIN_FIXTURE_PAGE=placeholder serves the product's own embedded files instead of the fixture
// page; TAVRIN_TEST_SCRIPT names a script file run in every page of the app origin once its
// document is parsed (a test's driver).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tavrin_ads/desktop_main.hpp"
#include "tavrin_assets/tavrin_ads_fixture_assets.hpp"
#include "tavrin_config/config.hpp"

namespace {
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
}  // namespace

int main(int argc, char** argv) {
    const bool product_page = env("TAVRIN_FIXTURE_PAGE") == "placeholder";
    auto services = tavrin_ads::default_host_services();
    services.extend_commands = [](window_shell::CommandTable& table) {
        table.add("fixture_foreign_url",
                  [](window_shell::AppHandle&, const window_shell::CommandArgs&) {
                      const std::string url = env("TAVRIN_TEST_FOREIGN_URL");
                      return window_shell::CommandResult(url.empty() ? window_shell::json(nullptr)
                                                                     : window_shell::json(url));
                  });
    };
    tavrin_ads::DesktopExtras extras;
    extras.title_log_path = env("TAVRIN_TEST_TITLE_LOG");
    if (const std::string script = env("TAVRIN_TEST_SCRIPT"); !script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::fprintf(stderr, "tavrin-ads-fixture: cannot read %s\n", script.c_str());
            return 2;
        }
        extras.test_script.assign(std::istreambuf_iterator<char>(in), {});
    }
    services.extend_setup = [log = extras.title_log_path](window_shell::AppHandle& app) {
        if (log.empty()) return;
        const auto log_as = [log](std::string prefix) {
            return [log, prefix = std::move(prefix)](const window_shell::json& payload) {
                if (std::FILE* out = std::fopen(log.c_str(), "a")) {
                    std::fprintf(out, "%s%s\n", prefix.c_str(), payload.dump().c_str());
                    std::fclose(out);
                }
            };
        };
        app.listen("tavrin-ui-started", log_as("ui-started:"));
        // What the page declares about unsaved work, as the host received it.
        app.listen("tavrin-close-guard", log_as("host:close-guard:"));
        // A driver's steps, also sent as events: WebKit may hand a page title to the host only
        // with the next painted frame, so a title set just before the window closes can be lost.
        app.listen("tavrin-test-step", [log](const window_shell::json& payload) {
            if (!payload.is_string()) return;
            if (std::FILE* out = std::fopen(log.c_str(), "a")) {
                std::fprintf(out, "%s\n", payload.get<std::string>().c_str());
                std::fclose(out);
            }
        });
    };
    return tavrin_ads::desktop_main(
        argc, argv,
        [product_page] {
            return product_page
                       ? tavrin::config::make_context()
                       : tavrin::config::make_context(tavrin::assets::tavrin_ads_fixture_assets());
        },
        std::move(services), extras);
}
