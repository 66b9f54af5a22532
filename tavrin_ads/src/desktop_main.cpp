#include "tavrin_ads/desktop_main.hpp"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "window_shell/gtk_backend.hpp"

namespace tavrin_ads {

namespace gtk = window_shell::gtk;

int desktop_main(int argc, char** argv, const ContextFactory& make_context, HostServices services,
                 const DesktopExtras& extras) {
    gtk::Options options;
    options.args.assign(argv, argv + argc);
    std::error_code ignored;
    options.working_directory = std::filesystem::current_path(ignored).string();
    options.title_log_path = extras.title_log_path;
    for (int i = 1; i < argc; ++i) {
        // Software rendering measured leaner and as fast to first script; the switch is kept
        // for machines where compositing on the GPU pays off.
        if (std::strcmp(argv[i], "--hardware-acceleration=always") == 0) {
            options.acceleration = gtk::HardwareAcceleration::always;
        }
    }
    gtk::Backend backend(std::move(options));
    return run_host(backend, parse_host_options(argc, argv), make_context, std::move(services));
}

}  // namespace tavrin_ads
