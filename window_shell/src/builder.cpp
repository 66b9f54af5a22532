#include "window_shell/shell.hpp"

namespace window_shell {

builder& builder::plugin_single_instance(second_launch_handler handler) {
    m_spec.single_instance = std::move(handler);
    m_spec.registrations.push_back({facility::single_instance, "single-instance"});
    return *this;
}

builder& builder::plugin_deep_link() {
    m_spec.deep_link = true;
    m_spec.registrations.push_back({facility::deep_link, "deep-link"});
    return *this;
}

builder& builder::plugin_shell_open() {
    m_spec.shell_open = true;
    m_spec.registrations.push_back({facility::shell_open, "shell-open"});
    return *this;
}

builder& builder::invoke_handler(command_table commands) {
    m_spec.commands = std::move(commands);
    m_spec.registrations.push_back({facility::invoke_handler, "invoke-handler"});
    return *this;
}

builder& builder::setup(setup_hook hook) {
    m_spec.setup = std::move(hook);
    m_spec.registrations.push_back({facility::setup, "setup"});
    return *this;
}

builder& builder::frontend(frontend_source source) {
    m_spec.frontend = std::move(source);
    return *this;
}

result<int> builder::run(backend& target, const context& ctx) && {
    return target.run(std::move(m_spec), ctx);
}

}  // namespace window_shell
