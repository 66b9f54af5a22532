/*
 * Collects an AppSpec through chained calls, where each plugin or hook sets its part of the spec
 * and records a registration, and run hands the finished spec to a Backend.
 */
#include "window_shell/shell.hpp"

namespace window_shell {

Builder& Builder::plugin_single_instance(SecondLaunchHandler handler) {
    m_spec.single_instance = std::move(handler);
    m_spec.registrations.push_back({Facility::single_instance, "single-instance"});
    return *this;
}

Builder& Builder::plugin_deep_link() {
    m_spec.deep_link = true;
    m_spec.registrations.push_back({Facility::deep_link, "deep-link"});
    return *this;
}

Builder& Builder::plugin_shell_open() {
    m_spec.shell_open = true;
    m_spec.registrations.push_back({Facility::shell_open, "shell-open"});
    return *this;
}

Builder& Builder::invoke_handler(CommandTable commands) {
    m_spec.commands = std::move(commands);
    m_spec.registrations.push_back({Facility::invoke_handler, "invoke-handler"});
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    m_spec.setup = std::move(hook);
    m_spec.registrations.push_back({Facility::setup, "setup"});
    return *this;
}

// Unlike the other setters, this one records no registration.
Builder& Builder::frontend(FrontendSource source) {
    m_spec.frontend = std::move(source);
    return *this;
}

// Rvalue-qualified because the spec is moved out, so run is called on a temporary or on a moved
// builder.
Result<int> Builder::run(Backend& target, const Context& ctx) && {
    return target.run(std::move(m_spec), ctx);
}

}  // namespace window_shell
