#pragma once
// The desktop backend: GTK 3 windows with WebKitGTK web views. This header names no GTK type.

#include <string>
#include <vector>

#include "window_shell/shell.hpp"

namespace window_shell::gtk {

enum class HardwareAcceleration { never, always };

struct Options {
    std::vector<std::string> args;  // the program path first
    std::string working_directory;
    HardwareAcceleration acceleration = HardwareAcceleration::never;
    // Test hook: every title a page sets is appended to this file as one line. Empty: off.
    std::string title_log_path;
    // Test hook: a script run in every page of the app origin once its document is parsed, to
    // drive the real UI as a user would. Empty: off.
    std::string test_script;
    // A PEM certificate the web view accepts for loopback hosts only (127.0.0.1 and localhost):
    // the self-signed upload endpoint of a local sandbox service in demo and test runs. Empty: off.
    std::string loopback_certificate;
};

class Backend : public window_shell::Backend {
  public:
    explicit Backend(Options opts);
    // Claims single instance (a second start hands over and answers 0), builds the windows of the
    // context, runs the setup hook and the GTK main loop until the last window closes.
    Result<int> run(AppSpec spec, const Context& ctx) override;

  private:
    Options m_options;
};

}  // namespace window_shell::gtk
