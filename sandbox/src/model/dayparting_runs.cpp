// Executions of dayparting plans: the hourly executor in each plan's own time zone, the change it
// sends through the advertising model, the history it leaves and the reconciliation of an
// execution the platform did not confirm.
#include <cmath>
#include <cstdio>

#include "sandbox/ad_metrics.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/dayparting.hpp"

namespace sandbox {
namespace {

// The campaign fields recorded before a change and compared during reconciliation. currency comes
// from the owning account.
struct CampaignValues {
    std::string name;
    std::string state;
    std::int64_t budget_micros = 0;
    std::string currency;
};

// Returns nullopt when the campaign row is gone. The inner join also drops a campaign whose
// account row is missing.
Result<std::optional<CampaignValues>> campaign_values(App& a, std::int64_t id) {
    return a.db->first<CampaignValues>(
        "SELECT c.name, c.state, c.budget_micros, a.currency_code FROM ad_campaigns c JOIN "
        "ad_accounts a ON a.id = c.account_id WHERE c.id = ?",
        {id}, [](const Row& r) {
            return CampaignValues{r.text(0), r.text(1), r.integer(2), r.text(3)};
        });
}

// Formats two decimals followed by the currency code, for example 30 and "EUR" give "30.00 EUR".
std::string money_text(double amount, const std::string& currency) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return std::string(buffer) + " " + currency;
}

// Zero-pads the hour, so 7 gives "07:00".
std::string hour_text(int hour) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d:00", hour);
    return buffer;
}

// What a slot asks of its campaign, as words and as the fields it sets.
std::string request_text(const DaypartSlot& slot, const std::string& currency) {
    // Any action other than pause or resume is described as a budget change. A missing amount
    // shows as 0.00.
    if (slot.action == "pause") return "Pause campaign";
    if (slot.action == "resume") return "Resume delivery";
    return "Set daily budget to " + money_text(slot.amount.value_or(0), currency);
}

// The patch lists the fields the slot should change. reconcile_last_run compares each key with the
// observed object, so the keys must stay state and budgetAmount.
Json patch_of(const DaypartSlot& slot) {
    if (slot.action == "pause") return {{"state", "paused"}};
    if (slot.action == "resume") return {{"state", "enabled"}};
    return {{"budgetAmount", slot.amount.value_or(0)}};
}

// The outcome of the change as the plan reports it. Failed changes stay distinct from ones that
// found nothing to change.
std::string run_status(const ItemOutcome& out) {
    // A success the platform has not confirmed becomes pending. run_plan_at then stops executing
    // the plan until it is reconciled.
    if (out.status == "succeeded") return out.platform_confirmed ? "succeeded" : "pending";
    return out.status;  // unknown, failed, skipped
}

std::string run_message(const std::string& status, const std::string& what, const std::string& when,
                        const std::string& error) {
    // The status chooses the wording. Any status not listed here, such as failed, gets the error
    // appended.
    if (status == "succeeded") return what + " at " + when + ": confirmed by Amazon Ads.";
    if (status == "pending")
        return what + " at " + when +
               ": sent, not yet confirmed by Amazon Ads. Reconcile the platform before editing.";
    if (status == "unknown")
        return what + " at " + when +
               ": the outcome is unknown. Reconcile the platform before editing.";
    if (status == "skipped") return what + " at " + when + ": the campaign already had it.";
    return what + " at " + when + " failed: " + error;
}

// Builds the key from the local day number and the slot's start hour, for example day 19000 with
// start 9 gives "19000:9". Every hour inside that slot yields the same key, so the slot runs once
// per day.
std::string occurrence_of(std::int64_t local_day, const DaypartSlot& slot) {
    return std::to_string(local_day) + ":" + std::to_string(slot.start);
}

// Same as parse_stored, but the caller chooses the fallback for text that cannot be parsed.
Json parse_or(const std::string& text, Json fallback) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? fallback : j;
}

// The LEFT JOIN keeps history rows whose campaign has since been deleted. run_json reads these
// columns by index.
constexpr const char* k_run_columns =
    "SELECT r.id, r.plan_id, r.plan_name, r.performed_at, r.campaign_id, c.name, r.action, "
    "r.slot, r.before, r.patch, r.observed, r.status, r.message, r.account_id FROM "
    "ad_dayparting_runs r LEFT JOIN ad_campaigns c ON c.id = r.campaign_id ";

// afterData holds the result, message, patch and slot. observed is added only once reconciliation
// has filled it in.
Json run_json(const Row& r) {
    Json after{{"result", r.text(11)},
               {"message", r.text(12)},
               {"patch", parse_or(r.text(9), Json::object())},
               {"slot", parse_or(r.text(7), Json::object())}};
    if (!r.is_null(10)) after["observed"] = parse_or(r.text(10), Json::object());
    // Run ids use the dpx prefix, and the plan id uses the same format as the plans listing.
    return {{"id", numbered_id("dpx", r.integer(0))},
            {"planId", plan_public_id(r.integer(1))},
            {"planName", r.text(2)},
            {"accountId", r.text(13)},
            {"performedAt", iso8601(r.integer(3))},
            {"entityId", public_id(EntityKind::campaign, r.integer(4))},
            {"campaignName", r.is_null(5) ? Json(nullptr) : Json(r.text(5))},
            {"action", r.text(6)},
            {"beforeData", parse_or(r.text(8), Json::object())},
            {"afterData", std::move(after)}};
}

}  // namespace

// Executes at most one slot of one plan at the instant at_ms, read in the plan's stored zone. It
// does nothing and succeeds when the plan is inactive, legacy, without a zone, blocked, outside
// every slot, or has already run this occurrence.
Result<void> run_plan_at(App& a, const DaypartPlan& plan, std::int64_t at_ms) {
    if (!plan.active || plan.schedule_version != k_schedule_version || !plan.timezone)
        return success();
    // An execution the platform did not confirm holds the plan until a person reconciles it, so
    // later slots never build on a change nobody has seen land.
    if (plan.last_status && (*plan.last_status == "pending" || *plan.last_status == "unknown"))
        return success();
    const std::string& zone = *plan.timezone;
    // The day and the hour both come from the plan's zone, so the weekday and the slot match use
    // local time.
    std::int64_t day = local_day(zone, at_ms);
    int hour = local_hour(zone, at_ms);
    const DaypartSlot* slot = matching_slot(plan.slots, weekday_of(day), hour);
    if (!slot) return success();
    std::string occurrence = occurrence_of(day, *slot);
    // An unset last_occurrence never compares equal, so saving or enabling a plan, which both
    // clear it, lets the current slot run.
    if (plan.last_occurrence == occurrence) return success();

    // The campaign is read before the change so it can be recorded as beforeData. A missing
    // campaign records an empty state and a budget of 0.
    auto before = TAVRIN_TRY(campaign_values(a, plan.campaign_id));
    CampaignValues values = before.value_or(CampaignValues{"", "", 0, ""});
    // The change runs under the plan's organisation with no user set, and is tagged automation.
    Principal who;
    who.org_id = plan.org_id;
    ItemOutcome out;
    if (slot->action == "budget") {
        // If the amount cannot be converted to micros, 0 is sent.
        auto micros = micros_from_money(slot->amount.value_or(0));
        out = change_campaign_budget(a, who, plan.campaign_id, micros.value_or(0), "automation");
    } else {
        out = change_campaign_state(a, who, plan.campaign_id, slot->action, "automation");
    }
    // The change has already been sent at this point. The history row and the plan status are
    // written together afterwards.
    std::string status = run_status(out);
    std::string when = day_name(slot->day) + " " + hour_text(hour) + " " + zone;
    std::string message =
        run_message(status, request_text(*slot, values.currency), when, out.error);
    Json before_json{{"state", values.state}, {"budgetAmount", money_amount(values.budget_micros)}};

    // The run row and the plan's status are written in one transaction, so a blocking status
    // always has a matching run row.
    Database::Transaction tx(*a.db);
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_dayparting_runs (plan_id, org_id, account_id, plan_name, performed_at, "
        "campaign_id, action, slot, before, patch, status, message) VALUES (?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?)",
        {plan.id, plan.org_id, plan.account_id, plan.name, at_ms, plan.campaign_id, slot->action,
         slot->to_json().dump(), before_json.dump(), patch_of(*slot).dump(), status, message}));
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_dayparting_plans SET last_status = ?, last_message = ?, last_occurrence = ? "
        "WHERE id = ?",
        {status, message, occurrence, plan.id}));
    return tx.commit();
}

// Finds the newest unconfirmed run of the plan and reads the campaign as it is now. Marks the run
// reconciled_match when every patch field equals the observed value, and reconciled_different
// otherwise. It does not write the plan; reconcile_plan does that in the same transaction.
Result<ReconcileResult> reconcile_last_run(App& a, const DaypartPlan& plan) {
    struct Found {
        std::int64_t id;
        std::int64_t campaign_id;
        std::string action;
        std::string patch;
        std::string slot;
    };
    auto found = TAVRIN_TRY(a.db->first<Found>(
        "SELECT id, campaign_id, action, patch, slot FROM ad_dayparting_runs WHERE plan_id = ? "
        "AND status IN ('pending', 'unknown') ORDER BY id DESC LIMIT 1",
        {plan.id}, [](const Row& r) {
            return Found{r.integer(0), r.integer(1), r.text(2), r.text(3), r.text(4)};
        }));
    ReconcileResult result;
    // With no unconfirmed run, the result is still reported so that reconcile_plan can replace the
    // plan's blocking status. No run row is touched.
    if (!found) {
        result.status = "reconciled_different";
        result.message =
            "No unconfirmed execution was found to compare. The plan remains disabled.";
        return result;
    }
    auto current = TAVRIN_TRY(campaign_values(a, found->campaign_id));
    Json observed = Json::object();
    if (current) {
        observed = {{"state", current->state},
                    {"budgetAmount", money_amount(current->budget_micros)}};
    }
    Json patch = parse_or(found->patch, Json::object());
    // same starts true only when the campaign exists, so an empty patch on an existing campaign
    // counts as a match.
    bool same = current.has_value();
    // Each patch field must be present and equal in observed. For example, the patch
    // {"state":"paused"} against an observed state of "enabled" gives reconciled_different.
    for (const auto& [field, wanted] : patch.items()) {
        if (!observed.contains(field) || observed[field] != wanted) same = false;
    }
    result.status = same ? "reconciled_match" : "reconciled_different";
    std::string shows;
    if (!current) {
        shows = "Amazon Ads no longer lists the campaign";
    } else if (found->action == "budget") {
        shows = "Amazon Ads shows a daily budget of " +
                money_text(money_amount(current->budget_micros), current->currency);
    } else {
        shows = "Amazon Ads shows the campaign " + current->state;
    }
    result.message = shows +
                     (same ? ", as the slot requested." : "; the slot's change did not apply.") +
                     " The plan remains disabled.";
    // The reconciliation text is appended to the run's original message rather than replacing it.
    // observed is stored alongside it.
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_dayparting_runs SET status = ?, observed = ?, message = message || ' ' || ?, "
        "reconciled_at = ? WHERE id = ?",
        {result.status, observed.dump(), "Reconciled: " + result.message, a.now_ms(), found->id}));
    return result;
}

// Returns the newest runs first, breaking ties by id, and caps the list at 500 rows.
Result<Json> list_plan_history(App& a, const std::string& org_id, const std::string& account_id) {
    Json out = Json::array();
    TAVRIN_TRY(a.db->each(std::string(k_run_columns) +
                              "WHERE r.org_id = ? AND r.account_id = ? ORDER BY r.performed_at "
                              "DESC, r.id DESC LIMIT 500",
                          {org_id, account_id}, [&](const Row& r) { out.push_back(run_json(r)); }));
    return out;
}

// Collects the active ids first, then loads and runs each plan in turn. A plan that fails is
// logged to stderr and the loop goes on, so the pass itself always succeeds.
Result<void> run_dayparting(App& a, std::int64_t boundary_ms) {
    std::vector<std::pair<std::int64_t, std::string>> active;
    TAVRIN_TRY(
        a.db->each("SELECT id, org_id FROM ad_dayparting_plans WHERE is_active = 1 ORDER BY "
                   "id",
                   {}, [&](const Row& r) { active.emplace_back(r.integer(0), r.text(1)); }));
    for (const auto& [id, org] : active) {
        if (a.stopping) break;
        // A plan switched off while earlier ones ran does not run.
        auto plan = load_plan(a, org, id);
        // A plan that cannot be loaded, including one deleted meanwhile, is skipped without
        // logging.
        if (!plan) continue;
        if (auto r = run_plan_at(a, *plan, boundary_ms); !r) {
            std::fprintf(stderr, "dayparting plan %s at %lld failed: %s\n",
                         plan_public_id(id).c_str(), static_cast<long long>(boundary_ms),
                         r.error().message.c_str());
        }
    }
    return success();
}

}  // namespace sandbox
