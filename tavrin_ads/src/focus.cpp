/*
 * Adapts the window shell to the launch-link target interface: each step acts on the window
 * labelled main and turns the shell's success or error into done or failed.
 */
#include "tavrin_ads/focus.hpp"

#include "tavrin_ads/app.hpp"

namespace tavrin_ads {

using tavrin::launch_links::StepOutcome;

namespace {
StepOutcome outcome(const window_shell::Result<void>& r) {
    return r ? StepOutcome::done : StepOutcome::failed;
}
}  // namespace

StepOutcome ShellLinkTarget::emit_event(std::string_view event, const nlohmann::json& payload) {
    return outcome(m_app.emit(event, payload));
}

bool ShellLinkTarget::has_main_window() {
    return m_app.get_window(main_window_label) != nullptr;
}

// A missing main window counts as failed, not skipped, for show, unminimize and focus alike.
StepOutcome ShellLinkTarget::show_main() {
    auto w = m_app.get_window(main_window_label);
    return w ? outcome(w->show()) : StepOutcome::failed;
}

StepOutcome ShellLinkTarget::unminimize_main() {
    auto w = m_app.get_window(main_window_label);
    return w ? outcome(w->unminimize()) : StepOutcome::failed;
}

StepOutcome ShellLinkTarget::focus_main() {
    auto w = m_app.get_window(main_window_label);
    return w ? outcome(w->set_focus()) : StepOutcome::failed;
}

}  // namespace tavrin_ads
