/*
 * Turns each incoming string into at most one queued value. route_launch_string tries the business
 * check, then the sign-on grammar, then the ticket grammar, and hands a match to
 * queue_and_announce. That pushes the value, emits an event if asked and brings window "main"
 * forward. The doors differ only in the Announce flag and, for second starts, one extra
 * bring-forward at the end. Every window call goes through attempt, so no adapter failure or
 * exception reaches the caller.
 */
#include "tavrin_launch_links/routing.hpp"

#include <utility>

#include "tavrin_launch_links/grammar.hpp"

namespace tavrin::launch_links {
namespace {

// An adapter that throws is treated like one that reports a failure: routing goes on.
template <typename Step>
void attempt(Step&& step) noexcept {
    try {
        // The step's own StepOutcome is discarded; a failed step and a throwing one are treated
        // alike.
        static_cast<void>(step());
    } catch (...) {
    }
}

void queue_and_announce(LinkTarget& target, PendingList& list, std::string_view event,
                        std::string value, Announce announce) {
    // Values are plain ASCII by their grammars, so the payload is always valid JSON text.
    const nlohmann::json payload = announce == Announce::on ? nlohmann::json(value) : nullptr;
    static_cast<void>(list.push(std::move(value)));
    if (announce == Announce::on) attempt([&] { return target.emit_event(event, payload); });
    bring_main_forward(target);
}

}  // namespace

void bring_main_forward(LinkTarget& target) {
    bool exists = false;
    // If has_main_window throws, `exists` stays false and no further window step is tried.
    attempt([&] { return exists = target.has_main_window(); });
    if (!exists) return;
    attempt([&] { return target.show_main(); });
    attempt([&] { return target.unminimize_main(); });
    attempt([&] { return target.focus_main(); });
}

void emit_sso_result_query(LinkTarget& target, const PendingSsoResults& pending, std::string value,
                           Announce announce) {
    queue_and_announce(target, *pending.list, sso_result_event, std::move(value), announce);
}

void emit_handoff_ticket(LinkTarget& target, const PendingHandoffTickets& pending,
                         std::string value, Announce announce) {
    queue_and_announce(target, *pending.list, launcher_handoff_event, std::move(value), announce);
}

RouteOutcome route_launch_string(const LaunchLinks& links, std::string_view value,
                                 Announce announce) {
    // Checked first, so a business link carrying a valid ticket pair is never taken as a handoff.
    if (is_business_link(value)) return RouteOutcome::ignored;
    if (auto query = parse_sso_result_query(value)) {
        emit_sso_result_query(links.target, links.sso_results, std::move(*query), announce);
        return RouteOutcome::sso_result;
    }
    if (auto ticket = parse_handoff_ticket(value)) {
        emit_handoff_ticket(links.target, links.handoff_tickets, std::move(*ticket), announce);
        return RouteOutcome::handoff_ticket;
    }
    return RouteOutcome::ignored;
}

void route_start_urls(const LaunchLinks& links, std::span<const std::string> urls) {
    for (const std::string& url : urls) route_launch_string(links, url, Announce::off);
}

void route_opened_urls(const LaunchLinks& links, std::span<const std::string> urls) {
    for (const std::string& url : urls) route_launch_string(links, url, Announce::on);
}

void route_url_open_notification(const LaunchLinks& links, const nlohmann::json& payload) {
    // Every element is checked before any is routed, so one non-string such as ["...", 5] drops
    // the whole notification.
    if (!payload.is_array()) return;
    for (const nlohmann::json& url : payload) {
        if (!url.is_string()) return;
    }
    for (const nlohmann::json& url : payload) {
        route_launch_string(links, url.get_ref<const std::string&>(), Announce::on);
    }
}

void route_second_start(const LaunchLinks& links, std::span<const std::string> arguments) {
    for (const std::string& argument : arguments) {
        route_launch_string(links, argument, Announce::on);
    }
    bring_main_forward(links.target);
}

}  // namespace tavrin::launch_links
