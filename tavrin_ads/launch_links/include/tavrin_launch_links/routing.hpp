#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "tavrin_launch_links/pending.hpp"

// Recognising, queueing and announcing launch links, and the three doors they arrive by:
// the URLs the process was started with, URLs opened while it runs, and second starts.
namespace tavrin::launch_links {

inline constexpr std::string_view sso_result_event = "sso-result";
inline constexpr std::string_view launcher_handoff_event = "launcher-handoff";

enum class StepOutcome { done, failed };

// What routing needs from the application; the host adapts its window shell to this. Every
// failure reported here (or thrown) is ignored by the routing.
class LinkTarget {
  public:
    virtual ~LinkTarget() = default;
    // Sends `event` with `payload` to every listener.
    virtual StepOutcome emit_event(std::string_view event, const nlohmann::json& payload) = 0;
    virtual bool has_main_window() = 0;
    virtual StepOutcome show_main() = 0;
    virtual StepOutcome unminimize_main() = 0;
    virtual StepOutcome focus_main() = 0;
};

enum class Announce { off, on };

enum class RouteOutcome { sso_result, handoff_ticket, ignored };

// Show, un-minimize and focus window "main", in that order, if it exists; failures ignored.
void bring_main_forward(LinkTarget& target);

// Queue the value unless it is empty, announce it when asked, bring window "main" forward.
void emit_sso_result_query(LinkTarget& target, const PendingSsoResults& pending, std::string value,
                           Announce announce);
void emit_handoff_ticket(LinkTarget& target, const PendingHandoffTickets& pending,
                         std::string value, Announce announce);

// Everything one launch-link door needs; copies share the queues.
struct LaunchLinks {
    LinkTarget& target;
    PendingSsoResults sso_results;
    PendingHandoffTickets handoff_tickets;
};

// Routes one string: a sign-on result first, then a handoff ticket; anything else is ignored.
RouteOutcome route_launch_string(const LaunchLinks& links, std::string_view value,
                                 Announce announce);

// Door 1: the URLs the process was started with. The UI is not loaded yet and takes the
// queues itself, so nothing is announced.
void route_start_urls(const LaunchLinks& links, std::span<const std::string> urls);

// Door 2: URLs opened with the running program, each announced.
void route_opened_urls(const LaunchLinks& links, std::span<const std::string> urls);
// The same for a notification's JSON payload; one that is not a list of strings is ignored.
void route_url_open_notification(const LaunchLinks& links, const nlohmann::json& payload);

// Door 3: a second start of the program. Every argument is routed (the program path
// included), then the window is brought forward once more; the working directory is unused.
void route_second_start(const LaunchLinks& links, std::span<const std::string> arguments);

}  // namespace tavrin::launch_links
