// Stored dayparting plans: the slot checks, the version token, saving (always disabled), the
// confirmed state changes and the reconciliation of an unconfirmed execution.
#include "sandbox/dayparting.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "sandbox/ad_changes.hpp"
#include "sandbox/ads_model.hpp"

namespace sandbox {

// The schedule keeps the API's own shape (`version`, `timezone`, `slots`), so a legacy plan lists
// exactly as it was written. `updated_at` is the version token and moves only on changes a person
// makes; executions touch the `last_*` columns alone. `last_occurrence` names the slot occurrence
// (local day and start hour) that last executed, so a slot runs once however long it lasts.
const char k_dayparting_schema[] = R"sql(
CREATE TABLE ad_dayparting_plans (
  id INTEGER PRIMARY KEY,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  name TEXT NOT NULL,
  campaign_id INTEGER NOT NULL,
  is_active INTEGER NOT NULL,
  schedule TEXT NOT NULL,
  last_status TEXT,
  last_message TEXT,
  last_occurrence TEXT,
  created_by TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_dayparting_plans_account ON ad_dayparting_plans(org_id, account_id, id);
CREATE INDEX ad_dayparting_plans_active ON ad_dayparting_plans(is_active);
CREATE TABLE ad_dayparting_runs (
  id INTEGER PRIMARY KEY,
  plan_id INTEGER NOT NULL,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  plan_name TEXT NOT NULL,
  performed_at INTEGER NOT NULL,
  campaign_id INTEGER NOT NULL,
  action TEXT NOT NULL,
  slot TEXT NOT NULL,
  before TEXT NOT NULL,
  patch TEXT NOT NULL,
  observed TEXT,
  status TEXT NOT NULL,
  message TEXT NOT NULL,
  reconciled_at INTEGER
);
CREATE INDEX ad_dayparting_runs_account ON ad_dayparting_runs(org_id, account_id, performed_at);
CREATE INDEX ad_dayparting_runs_plan ON ad_dayparting_runs(plan_id, id);
)sql";

namespace {

// Slots cannot overlap and each covers at least one hour, so a valid list never has more entries
// than the hours in a week. parse_slots refuses a longer list before it reads any slot.
constexpr std::size_t k_max_slots = 7 * 24;
// This limit applies to the name after leading and trailing whitespace is trimmed. It counts bytes
// of the std::string, not characters.
constexpr std::size_t k_max_name = 200;
// This is the upper bound on a budget slot's daily amount, and it is checked before the amount is
// rounded to cents.
constexpr double k_max_amount = 1'000'000;
// The array is indexed by day number with Sunday at 0, which matches a slot's day field and the
// result of weekday_of.
constexpr std::array<const char*, 7> k_day_names = {"Sun", "Mon", "Tue", "Wed",
                                                    "Thu", "Fri", "Sat"};

// A whole number inside [min, max]; JSON integers only, so 9.5 or "9" are refused.
std::optional<int> whole(const Json& slot, const char* field, int min, int max) {
    // A missing field and a field of the wrong type both give nullopt. Each caller turns that into
    // its own error text for the field.
    if (!slot.contains(field)) return std::nullopt;
    const Json& v = slot[field];
    if (!v.is_number_integer()) return std::nullopt;
    // The value is read as 64-bit before the range check, so an out-of-range integer is refused
    // instead of being narrowed by the cast. For example, 4294967296 fails n > max rather than
    // becoming a small int.
    auto n = v.get<std::int64_t>();
    if (n < min || n > max) return std::nullopt;
    return static_cast<int>(n);
}

// Text that is not valid JSON is parsed without throwing and reads as an empty object. A corrupt
// stored schedule then lists as {} instead of failing the whole request.
Json parse_stored(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json::object() : j;
}

// Only pending and unknown block a plan. A plan that never ran has no status and counts as
// confirmed here.
bool unconfirmed(const std::optional<std::string>& status) {
    return status && (*status == "pending" || *status == "unknown");
}

// row_plan and row_json read these columns by index, from 0 (id) to 11 (updated_at), so the order
// must not change. The trailing space lets callers append a WHERE clause directly.
constexpr const char* k_plan_columns =
    "SELECT id, org_id, account_id, name, campaign_id, is_active, schedule, last_status, "
    "last_message, last_occurrence, created_at, updated_at FROM ad_dayparting_plans ";

// A NULL column is kept as nullopt, separate from any stored text. This is how a plan that never
// ran is told apart from one with a recorded status.
std::optional<std::string> text_or_none(const Row& r, int column) {
    if (r.is_null(column)) return std::nullopt;
    return r.text(column);
}

// Column 10, created_at, is not read into the in-memory plan.
DaypartPlan row_plan(const Row& r) {
    DaypartPlan p;
    p.id = r.integer(0);
    p.org_id = r.text(1);
    p.account_id = r.text(2);
    p.name = r.text(3);
    p.campaign_id = r.integer(4);
    p.active = r.integer(5) != 0;
    Json schedule = parse_stored(r.text(6));
    // A missing version, or one that is not an integer, counts as version 0.
    Json version = schedule.value("version", Json(0));
    p.schedule_version = version.is_number_integer() ? version.get<int>() : 0;
    // The zone stays unset when it is absent or not a string. run_plan_at does nothing for a plan
    // without a zone.
    if (schedule.contains("timezone") && schedule["timezone"].is_string())
        p.timezone = schedule["timezone"].get<std::string>();
    // Only current-format schedules get slots. Any other version keeps an empty list, and
    // set_plan_state and run_plan_at also reject it through schedule_version.
    if (p.schedule_version == k_schedule_version) {
        // Stored slots were checked when saved; an unreadable list reads as none.
        if (auto slots = parse_slots(schedule.value("slots", Json::array()))) p.slots = *slots;
    }
    // Execution state is read from the last_* columns. Executions change only these columns, never
    // updated_at.
    p.last_status = text_or_none(r, 7);
    p.last_message = text_or_none(r, 8);
    p.last_occurrence = text_or_none(r, 9);
    // updated_at is kept as a raw number. check_version compares its version_text form with the
    // client's expectedVersion.
    p.updated_at = r.integer(11);
    return p;
}

// The schedule is returned as stored, so the fields of a legacy plan come back unchanged. The last
// execution is nested as schedule.lastExecution and is not a top-level field.
Json row_json(const Row& r) {
    Json schedule = parse_stored(r.text(6));
    // Valid JSON that is not an object, such as an array, is replaced so that the key assignment
    // below stays valid.
    if (!schedule.is_object()) schedule = Json::object();
    // lastExecution appears only after a run has recorded a status. A NULL message is shown as an
    // empty string.
    if (!r.is_null(7)) {
        schedule["lastExecution"] = {{"status", r.text(7)},
                                     {"message", r.is_null(8) ? "" : r.text(8)}};
    }
    return {{"id", plan_public_id(r.integer(0))},
            {"planName", r.text(3)},
            {"campaignId", public_id(EntityKind::campaign, r.integer(4))},
            {"accountId", r.text(2)},
            {"isActive", r.integer(5) != 0},
            {"createdAt", iso8601(r.integer(10))},
            {"updatedAt", version_text(r.integer(11))},
            {"schedule", std::move(schedule)}};
}

// The token follows the clock but always moves forward by at least 1 ms. For example, previous
// 5000 with now 4990 gives 5001, so two changes in the same millisecond still get different
// tokens.
std::int64_t next_version(App& a, std::int64_t previous) {
    return std::max(a.now_ms(), previous + 1);
}

// The client must echo the updatedAt it last listed. A missing or non-string value is a 400, and
// any other value is a 409 that names the current token.
Result<void> check_version(const Json& body, const DaypartPlan& plan) {
    if (!body.contains("expectedVersion") || !body["expectedVersion"].is_string())
        return bad_request("expectedVersion is required: send the plan's updatedAt as listed");
    if (body["expectedVersion"].get<std::string>() != version_text(plan.updated_at)) {
        return conflict("The plan " + plan_public_id(plan.id) +
                        " changed since it was loaded (now version " +
                        version_text(plan.updated_at) + "). Reload the plans and try again.");
    }
    return success();
}

// Only a JSON boolean is accepted. The string "true" and the number 1 are refused.
Result<bool> required_flag(const Json& body, const char* field) {
    if (!body.contains(field) || !body[field].is_boolean())
        return bad_request(std::string(field) + " must be true or false");
    return body[field].get<bool>();
}

// The marketplace zone of the account's own profile (the account's zone when the profile is
// missing); 404 when the organisation has no such account.
Result<std::string> account_zone(App& a, const std::string& org_id, const std::string& account_id) {
    // The profile's zone is preferred over the account's. Filtering on org_id makes another
    // organisation's account read as absent.
    auto zone = TAVRIN_TRY(a.db->first<std::string>(
        "SELECT COALESCE(p.timezone, a.timezone) FROM ad_accounts a LEFT JOIN profiles p ON p.id "
        "= a.profile_id WHERE a.id = ? AND a.org_id = ?",
        {account_id, org_id}, [](const Row& r) { return r.text(0); }));
    if (!zone) return not_found("no ad account " + account_id);
    return *zone;
}

// Holds the fields of a create or update body after checked_plan has validated them.
struct Checked {
    std::string name;
    std::int64_t campaign_id = 0;
    std::vector<DaypartSlot> slots;
};

// Checks the name, then the campaign, then the slots, and returns the first failure. create_plan
// and update_plan both use it, so the two enforce the same rules.
Result<Checked> checked_plan(App& a, const Json& body, const std::string& account_id) {
    Checked out;
    if (!body.contains("planName") || !body["planName"].is_string())
        return bad_request("planName is required");
    std::string name = body["planName"].get<std::string>();
    auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return bad_request("planName must not be blank");
    // Trims spaces, tabs, CR and LF from both ends. For example, "  Nights \n" becomes "Nights",
    // and the length check then applies to that.
    out.name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
    if (out.name.size() > k_max_name) return bad_request("planName must be at most 200 characters");

    if (!body.contains("campaignId") || !body["campaignId"].is_string())
        return bad_request("campaignId is required");
    std::string campaign = body["campaignId"].get<std::string>();
    // When the id does not parse, the query still runs with id 0. An unparsable id and an unknown
    // id then give the same error.
    auto id = parse_public_id(EntityKind::campaign, campaign);
    // Filtering on account_id stops a plan from naming a campaign of another account.
    auto state = TAVRIN_TRY(a.db->first<std::string>(
        "SELECT state FROM ad_campaigns WHERE id = ? AND account_id = ?",
        {id.value_or(0), account_id}, [](const Row& r) { return r.text(0); }));
    if (!id || !state) return bad_request("the ad account has no campaign " + campaign);
    // Only archived campaigns are refused here. A paused or enabled campaign can be scheduled.
    if (*state == "archived")
        return bad_request("the campaign " + campaign + " is archived and cannot be scheduled");
    out.campaign_id = *id;

    // A missing slots field becomes JSON null, which parse_slots refuses as not a list.
    out.slots = TAVRIN_TRY(parse_slots(body.value("slots", Json())));
    return out;
}

// Writes a current-format schedule that carries the zone resolved at save time. Executions use
// this stored zone until the plan is saved again.
Json schedule_json(const std::string& zone, const std::vector<DaypartSlot>& slots) {
    Json list = Json::array();
    for (const auto& s : slots) list.push_back(s.to_json());
    return {{"version", k_schedule_version}, {"timezone", zone}, {"slots", std::move(list)}};
}

// Returns an empty string when accountId is missing or not a string. create_plan treats empty as
// missing, and update_plan treats it as not given.
std::string account_of(const Json& body) {
    return body.contains("accountId") && body["accountId"].is_string()
               ? body["accountId"].get<std::string>()
               : std::string();
}

// Another enabled plan of the organisation controlling the same campaign.
Result<std::optional<std::string>> rival_plan(App& a, const DaypartPlan& plan) {
    // Returns one other enabled plan on the same campaign in the same organisation, formatted as
    // name and numeric id, for example "Nights (12)". Returns nullopt when there is none.
    return a.db->first<std::string>(
        "SELECT name || ' (' || id || ')' FROM ad_dayparting_plans WHERE org_id = ? AND "
        "campaign_id = ? AND is_active = 1 AND id <> ?",
        {plan.org_id, plan.campaign_id, plan.id}, [](const Row& r) { return r.text(0); });
}

}  // namespace

// Public plan ids carry the dpp prefix, and parse_plan_id strips it again.
std::string plan_public_id(std::int64_t id) {
    return numbered_id("dpp", id);
}
std::optional<std::int64_t> parse_plan_id(const std::string& text) {
    return parse_numbered_id("dpp", text);
}

// amount is written only when it is set. parse_slots sets it only for budget slots.
Json DaypartSlot::to_json() const {
    Json j{{"day", day}, {"start", start}, {"end", end}, {"action", action}};
    if (amount) j["amount"] = *amount;
    return j;
}

std::string day_name(int day) {
    // The double modulo keeps negative input in range. For example, -1 gives ((-1 % 7) + 7) % 7 =
    // 6, which is Sat.
    return k_day_names[static_cast<std::size_t>(((day % 7) + 7) % 7)];
}

// Returns the first error, naming the slot by its 1-based position. On success every slot has day
// 0–6, start 0–23, end 1–24 and after start, and one of three actions; only budget slots carry a
// rounded amount.
Result<std::vector<DaypartSlot>> parse_slots(const Json& slots) {
    if (!slots.is_array()) return bad_request("slots must be a list of time slots");
    if (slots.size() > k_max_slots)
        return bad_request("slots holds more time slots than a week has hours");
    std::vector<DaypartSlot> out;
    // Which slot (1-based) covers each hour of the week; 0 when free.
    std::array<std::size_t, 7 * 24> covered{};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Json& s = slots[i];
        const std::string path = "slot " + std::to_string(i + 1);
        if (!s.is_object()) return bad_request(path + " must be an object");
        auto day = whole(s, "day", 0, 6);
        if (!day)
            return bad_request(path +
                               ": day must be a whole number from 0 (Sunday) to 6 "
                               "(Saturday)");
        auto start = whole(s, "start", 0, 23);
        if (!start) return bad_request(path + ": start must be a whole hour from 0 to 23");
        auto end = whole(s, "end", 1, 24);
        // end is exclusive. Start 23 with end 24 covers the last hour of the day, and start equal
        // to end is refused.
        if (!end || *end <= *start)
            return bad_request(path + ": end must be a whole hour from 1 to 24, after start");
        DaypartSlot slot{*day, *start, *end, "", std::nullopt};
        slot.action = s.contains("action") && s["action"].is_string()
                          ? s["action"].get<std::string>()
                          : std::string();
        // A missing or non-string action becomes empty and is refused here.
        if (slot.action != "budget" && slot.action != "pause" && slot.action != "resume")
            return bad_request(path + ": action must be budget, pause or resume");
        if (slot.action == "budget") {
            // Any JSON number is accepted here, integer or float.
            const Json amount = s.value("amount", Json());
            if (!amount.is_number() || !std::isfinite(amount.get<double>()) ||
                amount.get<double>() <= 0 || amount.get<double>() > k_max_amount)
                return bad_request(path + ": a budget slot needs a daily budget greater than zero");
            // Rounds to cents. An amount such as 0.004 passes the > 0 check above but rounds to 0,
            // and the check below then refuses it.
            slot.amount = std::round(amount.get<double>() * 100) / 100;
            if (*slot.amount <= 0)
                return bad_request(path + ": a budget slot needs a daily budget greater than zero");
        }
        // The first hour that is already owned stops validation. For example, slot 2 on day 1 from
        // 9 to 12, after slot 1 on day 1 from 11 to 13, fails at 11:00 and names slot 1.
        for (int h = slot.start; h < slot.end; ++h) {
            std::size_t& owner = covered[static_cast<std::size_t>(slot.day * 24 + h)];
            if (owner != 0) {
                return bad_request(path + " overlaps slot " + std::to_string(owner) + " on " +
                                   day_name(slot.day) + " at " + std::to_string(h) +
                                   ":00; remove the existing slot before adding a replacement");
            }
            // i + 1 is never 0, so an owned hour is never mistaken for a free one.
            owner = i + 1;
        }
        out.push_back(std::move(slot));
    }
    return out;
}

// day is a day count relative to 1970-01-01, and the result runs from 0 (Sunday) to 6. For
// example, day 0 gives (0 + 4) % 7 = 4, Thursday, and day -1 gives 3.
int weekday_of(std::int64_t day) {
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((day + 4) % 7 + 7) % 7);
}

// A list validated by parse_slots has no overlaps, so at most one slot matches. The returned
// pointer points into slots and is valid only while that vector is unchanged.
const DaypartSlot* matching_slot(const std::vector<DaypartSlot>& slots, int day, int hour) {
    for (const auto& s : slots) {
        if (s.day == day && s.start <= hour && hour < s.end) return &s;
    }
    return nullptr;
}

// Filtering on org_id makes a plan of another organisation read as not found.
Result<DaypartPlan> load_plan(App& a, const std::string& org_id, std::int64_t id) {
    auto found = TAVRIN_TRY(a.db->first<DaypartPlan>(
        std::string(k_plan_columns) + "WHERE id = ? AND org_id = ?", {id, org_id}, row_plan));
    if (!found) return not_found("no dayparting plan " + plan_public_id(id));
    return std::move(*found);
}

// Reads the same row as load_plan but in listed form. The write paths call it so their answer
// shows what was stored.
Result<Json> plan_json(App& a, const std::string& org_id, std::int64_t id) {
    auto found = TAVRIN_TRY(a.db->first<Json>(
        std::string(k_plan_columns) + "WHERE id = ? AND org_id = ?", {id, org_id}, row_json));
    if (!found) return not_found("no dayparting plan " + plan_public_id(id));
    return std::move(*found);
}

// Returns every plan of one account in id order, including legacy and disabled plans.
Result<Json> list_plans(App& a, const std::string& org_id, const std::string& account_id) {
    Json out = Json::array();
    TAVRIN_TRY(
        a.db->each(std::string(k_plan_columns) + "WHERE org_id = ? AND account_id = ? ORDER BY id",
                   {org_id, account_id}, [&](const Row& r) { out.push_back(row_json(r)); }));
    return out;
}

// A new plan is inserted disabled, with created_at equal to updated_at, and only set_plan_state
// can enable it. The account is checked before the body, so an unknown account gives 404 before
// any validation error.
Result<Json> create_plan(App& a, const Principal& who, const Json& body) {
    std::string account_id = account_of(body);
    if (account_id.empty()) return bad_request("accountId is required");
    auto zone = TAVRIN_TRY(account_zone(a, who.org_id, account_id));
    auto checked = TAVRIN_TRY(checked_plan(a, body, account_id));
    std::int64_t now = a.now_ms();
    // The id comes back with the insert, never from last_insert_rowid() of the shared connection.
    auto id = TAVRIN_TRY(a.db->scalar(
        "INSERT INTO ad_dayparting_plans (org_id, account_id, name, campaign_id, is_active, "
        "schedule, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?) "
        "RETURNING id",
        {who.org_id, account_id, checked.name, checked.campaign_id,
         schedule_json(zone, checked.slots).dump(), who.user_id, now, now}));
    // The answer is read back after the insert, which runs without an explicit transaction.
    return plan_json(a, who.org_id, id);
}

// The whole update runs in one transaction, and any early return leaves before tx.commit().
Result<Json> update_plan(App& a, const Principal& who, std::int64_t id, const Json& body) {
    Database::Transaction tx(*a.db);
    auto plan = TAVRIN_TRY(load_plan(a, who.org_id, id));
    TAVRIN_TRY(check_version(body, plan));
    std::string account_id = account_of(body);
    // accountId is optional on update, but a plan cannot be moved to another account.
    if (!account_id.empty() && account_id != plan.account_id)
        return bad_request("accountId: a plan stays with its ad account " + plan.account_id);
    if (unconfirmed(plan.last_status))
        return conflict(
            "The plan's last execution is unconfirmed. Reconcile the platform before editing "
            "its time slots.");
    // The zone is read again from the account, so every save also refreshes the zone stored in the
    // schedule.
    auto zone = TAVRIN_TRY(account_zone(a, who.org_id, plan.account_id));
    auto checked = TAVRIN_TRY(checked_plan(a, body, plan.account_id));
    // Saving always leaves the plan disabled, and a legacy plan becomes a current one.
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_dayparting_plans SET name = ?, campaign_id = ?, schedule = ?, is_active = 0, "
        "last_occurrence = NULL, updated_at = ? WHERE id = ?",
        {checked.name, checked.campaign_id, schedule_json(zone, checked.slots).dump(),
         next_version(a, plan.updated_at), id}));
    // The answer is built before commit and inside the same transaction as the write.
    auto answer = TAVRIN_TRY(plan_json(a, who.org_id, id));
    TAVRIN_TRY(tx.commit());
    return answer;
}

// Changes the active flag in a transaction. After commit, an enable runs the plan once at the
// current time; a disable never runs anything.
Result<Json> set_plan_state(App& a, const Principal& who, std::int64_t id, const Json& body) {
    bool enable = false;
    {
        Database::Transaction tx(*a.db);
        auto plan = TAVRIN_TRY(load_plan(a, who.org_id, id));
        enable = TAVRIN_TRY(required_flag(body, "isActive"));
        // Only a literal JSON true passes. Missing, "true" and 1 are all refused.
        if (body.value("confirmed", Json(false)) != Json(true))
            return bad_request(
                "Confirm the controlled object, time zone and actions before changing the plan's "
                "state (confirmed must be true)");
        TAVRIN_TRY(check_version(body, plan));
        // Requesting the current state writes nothing, keeps updated_at, and skips the run after
        // commit.
        if (enable == plan.active) {
            auto same = TAVRIN_TRY(plan_json(a, who.org_id, id));
            TAVRIN_TRY(tx.commit());
            return same;
        }
        if (enable) {
            // The enable checks run in order: schedule format, slots, unconfirmed run, rival plan,
            // campaign state. The first failure is returned.
            if (plan.schedule_version != k_schedule_version)
                return conflict(
                    "This legacy plan uses a different schedule format. Reconfigure it in the "
                    "editor and save it before enabling.");
            if (plan.slots.empty())
                return conflict("Add at least one time slot before enabling the plan");
            if (unconfirmed(plan.last_status))
                return conflict(
                    "The plan's last execution is unconfirmed. Reconcile the platform before "
                    "enabling the plan.");
            auto rival = TAVRIN_TRY(rival_plan(a, plan));
            if (rival) {
                return conflict("The campaign " +
                                public_id(EntityKind::campaign, plan.campaign_id) +
                                " is already controlled by the enabled plan " + *rival +
                                "; disable that plan first");
            }
            // The campaign is read again because it may have been archived or removed since the
            // plan was saved.
            auto state = TAVRIN_TRY(a.db->first<std::string>(
                "SELECT state FROM ad_campaigns WHERE id = ?", {plan.campaign_id},
                [](const Row& r) { return r.text(0); }));
            if (!state || *state == "archived")
                return conflict("The campaign " +
                                public_id(EntityKind::campaign, plan.campaign_id) +
                                " is archived or gone; the plan cannot be enabled");
        }
        // Enabling starts afresh: the slot matching now executes even if it ran before.
        TAVRIN_TRY(a.db->execute(
            "UPDATE ad_dayparting_plans SET is_active = ?, last_occurrence = NULL, updated_at = ? "
            "WHERE id = ?",
            {std::int64_t{enable ? 1 : 0}, next_version(a, plan.updated_at), id}));
        // Only this commit makes the new flag and the cleared last_occurrence visible to the run
        // below.
        TAVRIN_TRY(tx.commit());
    }
    // The run happens after the transaction has closed, on a freshly loaded plan, because
    // run_plan_at opens its own transaction and needs to see is_active set.
    if (enable) {
        auto plan = TAVRIN_TRY(load_plan(a, who.org_id, id));
        // An error from this run is returned to the caller even though the state change is already
        // committed.
        TAVRIN_TRY(run_plan_at(a, plan, a.now_ms()));
    }
    return plan_json(a, who.org_id, id);
}

Result<Json> reconcile_plan(App& a, const Principal& who, std::int64_t id, const Json& body) {
    // Checked before anything is loaded, so an unconfirmed request never reads the plan.
    if (body.value("confirmed", Json(false)) != Json(true))
        return bad_request(
            "Confirm the reconciliation: it reads the platform and keeps the plan disabled "
            "(confirmed must be true)");
    Database::Transaction tx(*a.db);
    auto plan = TAVRIN_TRY(load_plan(a, who.org_id, id));
    TAVRIN_TRY(check_version(body, plan));
    // A plan whose last status is anything other than pending or unknown gives a conflict. For
    // example, a failed run gives "... is failed; there is nothing to reconcile".
    if (!unconfirmed(plan.last_status)) {
        return conflict("The plan's last execution is " + plan.last_status.value_or("absent") +
                        "; there is nothing to reconcile");
    }
    // The run row is updated inside this same transaction, so the run row and the plan row commit
    // together.
    auto message = TAVRIN_TRY(reconcile_last_run(a, plan));
    // The plan is always left disabled, and its blocking status is replaced with the
    // reconciliation outcome, which unblocks editing and enabling. last_occurrence is left as it
    // was.
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_dayparting_plans SET is_active = 0, last_status = ?, last_message = ?, "
        "updated_at = ? WHERE id = ?",
        {message.status, message.message, next_version(a, plan.updated_at), id}));
    auto answer = TAVRIN_TRY(plan_json(a, who.org_id, id));
    TAVRIN_TRY(tx.commit());
    return answer;
}

}  // namespace sandbox

namespace sandbox {

// Inserts demo plans for one account: one disabled current-format plan on the first campaign the
// query finds, plus a legacy plan for the account at position 1. It needs the account row and
// returns 404 without one.
Result<void> seed_dayparting(Database& db, const std::string& account_id, std::int64_t now_ms) {
    struct Account {
        std::string org;
        std::string zone;
        std::int64_t position;
    };
    auto account = TAVRIN_TRY(db.first<Account>(
        "SELECT a.org_id, COALESCE(p.timezone, a.timezone), a.position FROM ad_accounts a LEFT "
        "JOIN profiles p ON p.id = a.profile_id WHERE a.id = ?",
        {account_id}, [](const Row& r) {
            // Column order matches the SELECT: organisation, resolved zone, position.
            return Account{r.text(0), r.text(1), r.integer(2)};
        }));
    if (!account) return not_found("no ad account " + account_id);
    struct Campaign {
        std::int64_t id;
        std::int64_t budget_micros;
    };
    auto campaign = TAVRIN_TRY(db.first<Campaign>(
        "SELECT id, budget_micros FROM ad_campaigns WHERE account_id = ? AND ad_type = 1 AND "
        "state = 'enabled' ORDER BY id LIMIT 1",
        {account_id}, [](const Row& r) {
            return Campaign{r.integer(0), r.integer(1)};
        }));
    // Finding no matching campaign is not an error; nothing is seeded.
    if (!campaign) return success();

    // Quiet nights on weekdays, delivery back before the morning, and a larger weekend budget.
    std::vector<DaypartSlot> slots;
    // Days 1 to 5 are Mon to Fri in k_day_names. Each day gets a pause from 1 to 6 and a resume
    // from 6 to 7.
    for (int day = 1; day <= 5; ++day) {
        slots.push_back({day, 1, 6, "pause", std::nullopt});
        slots.push_back({day, 6, 7, "resume", std::nullopt});
    }
    // Sets the weekend budget to 1.5 times the current budget, rounded to cents. For example,
    // 20.00 gives round(3000) / 100 = 30.00.
    double weekend = std::round(money_from_micros(campaign->budget_micros) * 150) / 100;
    slots.push_back({6, 9, 18, "budget", weekend});
    slots.push_back({0, 9, 18, "budget", weekend});
    // Backdated by 36 hours. created_at and updated_at both take this value, so it is also the
    // plan's first version token.
    std::int64_t at = now_ms - 36 * k_hour_ms;
    TAVRIN_TRY(db.execute(
        "INSERT INTO ad_dayparting_plans (org_id, account_id, name, campaign_id, is_active, "
        "schedule, created_by, created_at, updated_at) VALUES (?, ?, 'Overnight pause on "
        "weekdays', ?, 0, ?, 'usr-operator', ?, ?)",
        {account->org, account_id, campaign->id, schedule_json(account->zone, slots).dump(), at,
         at}));
    // Every other account stops here, after its single current-format plan.
    if (account->position != 1) return success();
    // Written before schedules carried their zone and a slot list; it must be reconfigured.
    Json legacy{{"version", 0}, {"hours", {{"mon", Json::array({9, 10, 11, 12})}}}};
    // Backdated by 30 days, and used for both created_at and the version token.
    std::int64_t old = now_ms - 30 * k_day_ms;
    TAVRIN_TRY(db.execute(
        "INSERT INTO ad_dayparting_plans (org_id, account_id, name, campaign_id, is_active, "
        "schedule, created_by, created_at, updated_at) VALUES (?, ?, 'Monday morning hours "
        "(old format)', ?, 0, ?, 'usr-operator', ?, ?)",
        {account->org, account_id, campaign->id, legacy.dump(), old, old}));
    return success();
}

}  // namespace sandbox
