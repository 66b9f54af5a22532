/*
 * Applies one- or two-field changes to ad entities of the caller's organisation and records each
 * one, with optional request-key replay. apply_change reads the current row and checks the
 * expected version and whether anything would change. It then takes the platform rule for the
 * entity family, which may delay, refuse or leave the outcome unknown. Inside a transaction it
 * reads the row again to catch writes made meanwhile, then updates the row, moves its version
 * forward and inserts an ad_changes record. change_child and change_child_columns turn an action
 * into columns and refuse archived entities; once_per_request_key stores answers per organisation
 * and key and blocks a second concurrent use of the same key.
 */
#include "sandbox/ad_changes.hpp"

#include <array>
#include <chrono>
#include <set>
#include <thread>

namespace sandbox {
namespace {

// The returned name is pasted into SQL text, so it must stay one of these fixed table names; a
// value outside the listed kinds falls through to the campaigns table.
const char* table_of(EntityKind kind) {
    switch (kind) {
        case EntityKind::campaign:
            return "ad_campaigns";
        case EntityKind::ad_group:
            return "ad_groups";
        case EntityKind::keyword:
            return "ad_keywords";
        case EntityKind::product_target:
            return "ad_product_targets";
        case EntityKind::product_ad:
            return "ad_product_ads";
    }
    return "ad_campaigns";
}

const char* noun_of(EntityKind kind) {
    switch (kind) {
        case EntityKind::campaign:
            return "campaign";
        case EntityKind::ad_group:
            return "ad group";
        case EntityKind::keyword:
            return "keyword";
        case EntityKind::product_target:
            return "product target";
        case EntityKind::product_ad:
            return "product ad";
    }
    return "record";
}

// Maps a stored column to its public field name; `money` marks columns stored in micros that are
// shown in currency units.
struct FieldName {
    const char* column;
    const char* field;
    bool money;
};

constexpr std::array<FieldName, 7> k_fields = {{
    {"budget_micros", "budgetAmount", true},
    {"bid_micros", "bid", true},
    {"default_bid_micros", "defaultBid", true},
    {"state", "state", false},
    {"status", "status", false},
    {"name", "name", false},
    {"bidding_strategy", "biddingStrategy", false},
}};

// Linear search over the seven known columns; nullptr for any other name, which read_current turns
// into an internal error and public_values silently drops.
const FieldName* field_of(const std::string& column) {
    for (const auto& f : k_fields) {
        if (column == f.column) return &f;
    }
    return nullptr;
}

// With `money` false an integer stays in stored micros, which is what apply_change needs to
// compare against the row's stored values; a null or unlisted alternative becomes JSON null.
Json value_json(const SqlValue& v, bool money) {
    if (std::holds_alternative<std::int64_t>(v)) {
        auto n = std::get<std::int64_t>(v);
        return money ? Json(money_from_micros(n)) : Json(n);
    }
    if (std::holds_alternative<double>(v)) return std::get<double>(v);
    if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
    return nullptr;
}

// Public field names and money in currency units, for change records and comparisons.
Json public_values(const Json& raw) {
    Json out = Json::object();
    for (const auto& [column, value] : raw.items()) {
        const FieldName* f = field_of(column);
        if (!f) continue;
        // Only numeric money values are converted with money_from_micros; a null budget or any
        // text value is copied as it is.
        out[f->field] = f->money && value.is_number()
                            ? Json(money_from_micros(value.get<std::int64_t>()))
                            : value;
    }
    return out;
}

// `updated_at` doubles as the row's version; `values` maps each requested column to its stored
// value.
struct Current {
    std::int64_t updated_at = 0;
    std::string account_id;
    Json values;
};

// Builds json_object('col', t.col, ...) for just the spec's columns and joins ad_accounts so that
// a row of another organisation reads the same as a missing one: an empty optional, which callers
// answer with 404.
Result<std::optional<Current>> read_current(App& a, const Principal& who, const ChangeSpec& spec) {
    std::string pairs;
    for (const auto& [column, value] : spec.columns) {
        if (!field_of(column)) return internal_error("unknown column " + column);
        if (!pairs.empty()) pairs += ", ";
        pairs += "'" + column + "', t." + column;
    }
    // Column names come from the fixed table above, never from a request.
    std::string sql =
        "SELECT t.updated_at, t.account_id, json_object(" + pairs + ") FROM " +
        table_of(spec.target.kind) +
        " t JOIN ad_accounts a ON a.id = t.account_id WHERE t.id = ? AND a.org_id = ?";
    return a.db->first<Current>(sql, {spec.target.id, who.org_id}, [](const Row& r) {
        return Current{r.integer(0), r.text(1), Json::parse(r.text(2), nullptr, false)};
    });
}

// Polls every 20 ms instead of sleeping once, so a stopping service cuts a configured platform
// delay short rather than holding the request to its end.
void wait_for(App& a, std::int64_t ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!a.stopping && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ItemOutcome failed(ItemOutcome out, int status, std::string message) {
    out.status = "failed";
    out.http_status = status;
    out.error = std::move(message);
    return out;
}

// Slots ("org\nkey") of requests running right now; only touched under g_keys_mutex, and only for
// the time run() takes.
std::mutex g_keys_mutex;
std::set<std::string> g_keys_in_flight;

}  // namespace

Json ItemOutcome::to_json() const {
    Json j{{"id", id}, {"status", status}, {"platformConfirmed", platform_confirmed}};
    if (!error.empty()) j["error"] = error;
    return j;
}

// The version clients see and send back as expected_version is the ISO 8601 text of updated_at, so
// the comparison in apply_change is on text.
std::string version_text(std::int64_t updated_at_ms) {
    return iso8601(updated_at_ms);
}

ItemOutcome apply_change(App& a, const Principal& who, const ChangeSpec& spec) {
    ItemOutcome out;
    out.id = public_id(spec.target.kind, spec.target.id);
    std::string noun = noun_of(spec.target.kind);
    Json after_raw = Json::object();
    // Kept in raw micros (money false) so it compares equal to the stored values when nothing
    // would change.
    for (const auto& [column, value] : spec.columns) after_raw[column] = value_json(value, false);

    std::int64_t seen_version = 0;
    {
        // The first check happens in its own scope so the hold is released before the platform
        // delay below.
        auto held = a.db->hold();
        auto current = read_current(a, who, spec);
        if (!current) return failed(out, current.error().status, current.error().message);
        if (!*current) return failed(out, 404, "no " + noun + " " + out.id);
        const Current& c = **current;
        if (spec.expected_version && *spec.expected_version != version_text(c.updated_at)) {
            return failed(out, 409,
                          "the " + noun + " " + out.id +
                              " changed since it was loaded (now version " +
                              version_text(c.updated_at) + "); reload it and try again");
        }
        // A change to the values already stored is answered as skipped without consulting the
        // platform rule or writing a change record.
        if (c.values == after_raw) {
            out.status = "skipped";
            out.platform_confirmed = true;
            out.error = "the " + noun + " already has these values";
            return out;
        }
        // Remembered so that the second read can tell whether someone else wrote the row during
        // the platform wait.
        seen_version = c.updated_at;
    }

    auto rule = a.platform.take(spec.target.family);
    // With no rule for the family the change is confirmed at once, without delay.
    PlatformVerdict verdict = rule ? rule->verdict : PlatformVerdict::confirmed;
    if (rule && rule->delay_ms > 0) wait_for(a, rule->delay_ms);
    if (verdict == PlatformVerdict::failed) {
        return failed(out, rule->status,
                      rule->message.empty() ? "Amazon Ads refused the change" : rule->message);
    }

    Database::Transaction tx(*a.db);
    auto current = read_current(a, who, spec);
    if (!current) return failed(out, current.error().status, current.error().message);
    if (!*current) return failed(out, 404, "no " + noun + " " + out.id);
    const Current& c = **current;
    // A write committed by another request during the wait makes this change fail with 409 rather
    // than overwrite it.
    if (c.updated_at != seen_version) {
        return failed(out, 409,
                      "the " + noun + " " + out.id +
                          " changed while this change was sent; reload it and try again");
    }
    // An unknown_not_applied verdict writes nothing to the entity but still logs a change record
    // with status "unknown".
    bool applied = verdict != PlatformVerdict::unknown_not_applied;
    std::int64_t now = a.now_ms();
    if (applied) {
        std::string sets;
        std::vector<SqlValue> values;
        for (const auto& [column, value] : spec.columns) {
            sets += column + " = ?, ";
        }
        std::string sql = std::string("UPDATE ") + table_of(spec.target.kind) + " SET " + sets +
                          "updated_at = ? WHERE id = ?";
        // Versions only move forward, even when two changes land within one millisecond.
        std::int64_t version = std::max(now, c.updated_at + 1);
        Result<std::int64_t> r = 0;
        // The parameter list is built by hand for one or two columns; three or more columns end in
        // a 500 before anything is written.
        switch (spec.columns.size()) {
            case 1:
                r = a.db->execute(sql, {spec.columns[0].second, version, spec.target.id});
                break;
            case 2:
                r = a.db->execute(
                    sql, {spec.columns[0].second, spec.columns[1].second, version, spec.target.id});
                break;
            default:
                return failed(out, 500, "a change holds one or two fields");
        }
        if (!r) return failed(out, r.error().status, r.error().message);
        out.written_version = version;
    }
    // Both unknown verdicts answer 202 and ask the caller to check before retrying; only the
    // confirmed verdict sets platform_confirmed.
    bool unknown = verdict == PlatformVerdict::unknown_applied ||
                   verdict == PlatformVerdict::unknown_not_applied;
    out.status = unknown ? "unknown" : "succeeded";
    out.platform_confirmed = verdict == PlatformVerdict::confirmed;
    if (unknown) {
        out.http_status = 202;
        out.error = "Amazon Ads did not confirm the change; check the " + noun + " before retrying";
    }
    // `before` and `after` carry public names and money in currency units; the record is written
    // in the same transaction as the update, so a failed commit leaves neither.
    auto r = a.db->execute(
        "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, action, "
        "before, after, source, "
        "outcome, platform_confirmed, request_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {now, who.org_id, who.user_id, c.account_id, std::string(entity_family(spec.target.kind)),
         out.id, spec.action, public_values(c.values).dump(), public_values(after_raw).dump(),
         spec.source, out.status, std::int64_t{out.platform_confirmed ? 1 : 0},
         nullable(spec.request_key)});
    if (!r) return failed(out, r.error().status, r.error().message);
    if (auto done = tx.commit(); !done)
        return failed(out, done.error().status, done.error().message);
    return out;
}

// The existence and organisation check runs before the empty-columns check, so a missing entity
// answers 404 even when nothing was asked to change.
ItemOutcome change_child_columns(App& a, const Principal& who, const ChangeTarget& target,
                                 const std::string& action,
                                 std::vector<std::pair<std::string, SqlValue>> columns,
                                 std::optional<std::string> expected, const std::string& source,
                                 const std::optional<std::string>& key) {
    ItemOutcome out;
    out.id = public_id(target.kind, target.id);
    std::string sql =
        std::string("SELECT t.state FROM ") + table_of(target.kind) +
        " t JOIN ad_accounts a ON a.id = t.account_id WHERE t.id = ? AND a.org_id = ?";
    auto state = a.db->first<std::string>(sql, {target.id, who.org_id},
                                          [](const Row& r) { return r.text(0); });
    if (!state) return failed(out, state.error().status, state.error().message);
    if (!*state) return failed(out, 404, std::string("no ") + noun_of(target.kind) + " " + out.id);
    // Archiving an archived entity is let through; it then reaches apply_change with equal values
    // and is answered as skipped.
    if (**state == "archived" && action != "archive") {
        return failed(out, 409,
                      std::string("the ") + noun_of(target.kind) + " " + out.id +
                          " is archived and cannot change");
    }
    if (columns.empty()) return failed(out, 422, "nothing to change");
    ChangeSpec spec;
    spec.target = target;
    spec.action = action;
    spec.columns = std::move(columns);
    spec.expected_version = std::move(expected);
    spec.source = source;
    spec.request_key = key;
    return apply_change(a, who, spec);
}

ItemOutcome change_child(App& a, const Principal& who, const ChangeTarget& target,
                         const std::string& action, std::optional<std::int64_t> bid,
                         std::optional<std::string> expected, const std::string& source,
                         const std::optional<std::string>& key) {
    std::vector<std::pair<std::string, SqlValue>> columns;
    // Any other action uses the bid: ad groups store it as default_bid_micros, other kinds as
    // bid_micros; without a bid the columns stay empty and the answer is 422.
    if (action == "pause")
        columns = {{"state", "paused"}};
    else if (action == "resume")
        columns = {{"state", "enabled"}};
    else if (action == "archive")
        columns = {{"state", "archived"}};
    else if (bid)
        columns = {
            {target.kind == EntityKind::ad_group ? "default_bid_micros" : "bid_micros", *bid}};
    return change_child_columns(a, who, target, action, std::move(columns), std::move(expected),
                                source, key);
}

// A requestKey in the body wins over the Idempotency-Key header; both must hold 1 to 128
// characters, and with neither the result is an empty optional.
Result<std::optional<std::string>> request_key_of(const httplib::Request& req, const Json& body) {
    auto key = TAVRIN_TRY(optional_string(body, "requestKey", 128));
    if (key) {
        if (key->empty()) return unprocessable("requestKey must not be empty");
        return key;
    }
    if (req.has_header("Idempotency-Key")) {
        std::string header = req.get_header_value("Idempotency-Key");
        if (header.empty() || header.size() > 128)
            return unprocessable("Idempotency-Key must hold 1 to 128 characters");
        return std::optional<std::string>(header);
    }
    return std::optional<std::string>();
}

Outcome once_per_request_key(App& a, const Principal& who, const std::optional<std::string>& key,
                             const std::string& operation, const std::function<Outcome()>& run) {
    // Without a key the operation simply runs, with no replay and no in-flight guard.
    if (!key) return run();
    struct Stored {
        std::string operation;
        std::int64_t status;
        std::string answer;
    };
    auto stored = TAVRIN_TRY(a.db->first<Stored>(
        "SELECT operation, status, answer FROM ad_request_keys WHERE org_id = ? AND request_key = "
        "?",
        {who.org_id, *key}, [](const Row& r) {
            return Stored{r.text(0), r.integer(1), r.text(2)};
        }));
    if (stored) {
        // The key belongs to the organisation, so reusing it for another operation is refused with
        // 409 instead of replaying an unrelated answer.
        if (stored->operation != operation) {
            return conflict("the request key " + *key + " was already used for another request");
        }
        // A stored answer is replayed with its status, always as a JSON body.
        return Reply::text(stored->answer, "application/json; charset=utf-8",
                           static_cast<int>(stored->status));
    }
    std::string slot = who.org_id + "\n" + *key;
    {
        std::lock_guard lock(g_keys_mutex);
        // A second request with the same org and key while the first still runs gets 409; the
        // lookup above did not find a stored answer because none is written until run() returns.
        if (!g_keys_in_flight.insert(slot).second) {
            return conflict("a request with the key " + *key +
                            " is still running; check its result before retrying");
        }
    }
    Outcome answer = run();
    {
        std::lock_guard lock(g_keys_mutex);
        g_keys_in_flight.erase(slot);
    }
    // Example: a 422 is stored as {"message": ...} and every retry with that key gets the same
    // 422; a 500 is not stored, so a retry runs the operation again. INSERT OR IGNORE keeps
    // whichever answer was stored first.
    int status = answer ? answer->status : answer.error().status;
    // Failures of the service itself may pass; everything else is the answer for good.
    if (status < 500) {
        std::string text =
            answer ? (answer->form == Reply::Kind::json_body ? answer->body.dump() : answer->raw)
                   : Json{{"message", answer.error().message}}.dump();
        (void)a.db->execute(
            "INSERT OR IGNORE INTO ad_request_keys (org_id, request_key, operation, status, "
            "answer, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {who.org_id, *key, operation, std::int64_t{status}, text, a.now_ms()});
    }
    return answer;
}

}  // namespace sandbox
