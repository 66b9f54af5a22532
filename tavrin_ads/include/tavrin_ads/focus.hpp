#pragma once
// Launch-link routing talks to the application through this adapter: events go to every
// listener, and "bringing forward" is show, un-minimize and focus on window "main".

#include "tavrin_launch_links/routing.hpp"
#include "window_shell/shell.hpp"

namespace tavrin_ads {

class ShellLinkTarget final : public tavrin::launch_links::LinkTarget {
  public:
    explicit ShellLinkTarget(window_shell::AppHandle& app) : m_app(app) {}

    tavrin::launch_links::StepOutcome emit_event(std::string_view event,
                                                 const nlohmann::json& payload) override;
    bool has_main_window() override;
    tavrin::launch_links::StepOutcome show_main() override;
    tavrin::launch_links::StepOutcome unminimize_main() override;
    tavrin::launch_links::StepOutcome focus_main() override;

  private:
    window_shell::AppHandle& m_app;
};

}  // namespace tavrin_ads
