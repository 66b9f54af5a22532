#include "tavrin_ads/desktop_main.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "window_shell/gtk_backend.hpp"

namespace tavrin_ads {

namespace gtk = window_shell::gtk;

namespace {
#if TAVRIN_DEV_SERVER
constexpr DevServerSwitch build_dev_server_switch = DevServerSwitch::accepted;
#else
constexpr DevServerSwitch build_dev_server_switch = DevServerSwitch::refused;
#endif
}  // namespace

int desktop_main(int argc, char** argv, const ContextFactory& make_context, HostServices services,
                 const DesktopExtras& extras) {
    // Refused before anything starts, so a release program never trusts a loopback origin.
    auto host_options = parse_host_options(argc, argv, build_dev_server_switch);
    if (!host_options) {
        std::fprintf(stderr, "tavrin-ads: %s\n", host_options.error().c_str());
        return 2;
    }
    gtk::Options options;
    options.args.assign(argv, argv + argc);
    std::error_code ignored;
    options.working_directory = std::filesystem::current_path(ignored).string();
    options.title_log_path = extras.title_log_path;
    options.test_script = extras.test_script;
    for (int i = 1; i < argc; ++i) {
        // Software rendering measured leaner and as fast to first script; the switch is kept
        // for machines where compositing on the GPU pays off.
        if (std::strcmp(argv[i], "--hardware-acceleration=always") == 0) {
            options.acceleration = gtk::HardwareAcceleration::always;
        }
        // The local sandbox service's upload endpoint signs its own certificate; demo and test
        // runs hand it over so uploads to it work. It is trusted for loopback hosts only.
        constexpr std::string_view trust = "--trust-loopback-certificate=";
        if (std::string_view(argv[i]).starts_with(trust)) {
            options.loopback_certificate = std::string(argv[i] + trust.size());
        }
    }
    gtk::Backend backend(std::move(options));
    return run_host(backend, *host_options, make_context, std::move(services));
}

}  // namespace tavrin_ads
