#pragma once
// The desktop backend: GTK 3 windows with WebKitGTK web views. This header names no GTK type.

#include <string>
#include <vector>

#include "window_shell/shell.hpp"

namespace window_shell::gtk {

enum class hardware_acceleration { never, always };

struct options {
    std::vector<std::string> args;  // the program path first
    std::string working_directory;
    hardware_acceleration acceleration = hardware_acceleration::never;
    // Test hook: every title a page sets is appended to this file as one line. Empty: off.
    std::string title_log_path;
};

class backend : public window_shell::backend {
public:
    explicit backend(options opts);
    // Claims single instance (a second start hands over and answers 0), builds the windows of the
    // context, runs the setup hook and the GTK main loop until the last window closes.
    result<int> run(app_spec spec, const context& ctx) override;

private:
    options m_options;
};

}  // namespace window_shell::gtk
