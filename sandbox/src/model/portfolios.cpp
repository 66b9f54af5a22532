/*
 * Serves portfolio reads and writes for simulated ad accounts, on tables extended by
 * k_portfolio_schema. Each write (create, edit, campaign move) holds one process-wide mutex,
 * checks stored state, asks the scripted platform for a verdict through next_verdict, then writes
 * the row and an ad_changes entry in one transaction. A failed verdict returns an error before
 * anything is written. Unknown verdicts still log the change and report 504 or an "unknown" item,
 * so clients refresh rather than repeat. Reads render rows through portfolio_json, which also
 * computes in-budget status from campaign day spend.
 */
#include "sandbox/portfolios.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <thread>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_model.hpp"

namespace sandbox {

// Budget policies live beside the seeded name and cap. `request_id` is the request a portfolio
// was created by, so a create that Amazon applied without confirming is not made twice.
const char k_portfolio_schema[] = R"sql(
ALTER TABLE ad_portfolios ADD COLUMN budget_policy TEXT NOT NULL DEFAULT 'NO_CAP';
ALTER TABLE ad_portfolios ADD COLUMN start_date TEXT;
ALTER TABLE ad_portfolios ADD COLUMN end_date TEXT;
ALTER TABLE ad_portfolios ADD COLUMN request_id TEXT;
CREATE TABLE ad_portfolio_listing_errors (
  ad_type TEXT PRIMARY KEY,
  message TEXT NOT NULL
);
)sql";

namespace {

// The family passed to platform.take: rules scripted for "portfolios" or "*" apply to portfolio
// writes.
constexpr const char* k_family = "portfolios";
constexpr std::size_t k_max_name = 255;
// Upper bound passed to money_field for budgetAmount; the lower bound there is 10,000.
constexpr std::int64_t k_max_cap_micros = 100'000'000 * k_micros;
// The only budgetPolicy values portfolio_fields accepts; the policy defaults to NO_CAP when
// absent.
constexpr std::array<const char*, 3> k_policies = {"NO_CAP", "MONTHLY_RECURRING", "DATE_RANGE"};

// Portfolio changes and moves read, decide and write as one step each.
std::mutex& portfolio_mutex() {
    // A function-local static, initialized once even when first called from several threads.
    static std::mutex m;
    return m;
}

struct ShortType {
    AdType type;
    const char* code;
};
// Short codes used for campaign types in move requests, listings and scripted listing errors.
constexpr std::array<ShortType, 3> k_types = {{{AdType::sponsored_products, "sp"},
                                               {AdType::sponsored_brands, "sb"},
                                               {AdType::sponsored_display, "sd"}}};

// An ad_type value not in k_types is reported as "sp".
const char* code_of(std::int64_t type) {
    for (const auto& t : k_types)
        if (static_cast<std::int64_t>(t.type) == type) return t.code;
    return "sp";
}

// Unlike code_of, an unknown code yields nullopt, so callers can reject it.
std::optional<AdType> type_of_code(const std::string& code) {
    for (const auto& t : k_types)
        if (code == t.code) return t.type;
    return std::nullopt;
}

// One portfolio row joined with its account's currency and timezone. cap is empty when
// budget_micros is NULL.
struct Stored {
    std::int64_t id = 0;
    std::string account_id;
    std::string name;
    std::optional<std::int64_t> cap;
    std::string policy;
    std::optional<std::string> start;
    std::optional<std::string> end;
    std::string state;
    std::int64_t updated_at = 0;
    std::string currency;
    std::string zone;
};

// Ends in a space so callers can append a WHERE clause directly.
constexpr const char* k_select =
    "SELECT p.id, p.account_id, p.name, p.budget_micros, p.budget_policy, p.start_date, "
    "p.end_date, p.state, p.updated_at, a.currency_code, a.timezone FROM ad_portfolios p "
    "JOIN ad_accounts a ON a.id = p.account_id ";

// Column indexes follow the order of k_select; changing one requires changing the other.
Stored stored_of(const Row& r) {
    Stored s;
    s.id = r.integer(0);
    s.account_id = r.text(1);
    s.name = r.text(2);
    if (!r.is_null(3)) s.cap = r.integer(3);
    s.policy = r.text(4);
    s.start = r.optional_text(5);
    s.end = r.optional_text(6);
    s.state = r.text(7);
    s.updated_at = r.integer(8);
    s.currency = r.text(9);
    s.zone = r.text(10);
    return s;
}

Result<std::optional<Stored>> find_portfolio(App& a, const std::string& account_id,
                                             std::int64_t id) {
    // Matching the account as well as the id keeps another account's portfolio from being found.
    return a.db->first<Stored>(std::string(k_select) + "WHERE p.id = ? AND p.account_id = ?",
                               {id, account_id}, stored_of);
}

// Whether the portfolio's campaigns spent less than its cap in the current period: this month
// for a monthly cap, the portfolio's dates for a date range. Without a cap it is always true.
Result<bool> within_budget(App& a, const Stored& p) {
    // A capped policy whose cap is NULL counts as in budget. For a monthly cap, the first 8
    // characters of today's text, "YYYY-MM-", plus "01" give the first of the month.
    if (p.policy == "NO_CAP" || !p.cap) return true;
    std::int64_t today = local_day(p.zone, a.now_ms());
    std::int64_t from = today;
    std::int64_t to = today;
    if (p.policy == "MONTHLY_RECURRING") {
        from = parse_day(day_text(today).substr(0, 8) + "01").value_or(today);
    } else {
        from = parse_day(p.start.value_or("")).value_or(today);
        // For a date range, the period ends at today or the end date, whichever is earlier. An
        // unparsable start or end falls back to today.
        to = std::min(today, parse_day(p.end.value_or("")).value_or(today));
        // When the range has not started yet, to is before from and nothing has been spent against
        // it.
        if (to < from) return true;
    }
    auto spent = TAVRIN_TRY(a.db->scalar(
        "SELECT COALESCE(SUM(d.spend), 0) FROM ad_campaign_days d JOIN ad_campaigns c ON c.id = "
        "d.campaign_id WHERE c.portfolio_id = ? AND d.day BETWEEN ? AND ?",
        {p.id, from, to}));
    // Strictly less: spending exactly the cap counts as out of budget.
    return spent < *p.cap;
}

Json portfolio_json(App& a, const Stored& p) {
    std::string id = portfolio_public_id(p.id);
    // expectedVersion is the same text as updatedAt; edit_portfolio compares a client's expected
    // version against it.
    Json out{{"id", id},
             {"portfolioId", id},
             {"portfolioName", p.name},
             {"budgetPolicy", p.policy},
             {"budgetCurrency", p.currency},
             {"state", p.state},
             {"expectedVersion", iso8601(p.updated_at)},
             {"updatedAt", iso8601(p.updated_at)}};
    // budgetAmount is omitted for NO_CAP even if a cap value is stored.
    if (p.policy != "NO_CAP" && p.cap) out["budgetAmount"] = money_from_micros(*p.cap);
    if (p.policy == "DATE_RANGE") {
        out["startDate"] = p.start.value_or("");
        out["endDate"] = p.end.value_or("");
    }
    // An unreadable spend leaves the status unknown rather than failing the list.
    if (auto in = within_budget(a, p)) out["inBudget"] = *in;
    return out;
}

// What the operation log compares for a portfolio.
Json record_of(const PortfolioFields& f) {
    // Absent fields become JSON null, so before and after compare equal only when every field
    // matches.
    Json out{{"portfolioName", f.name}, {"budgetPolicy", f.policy}};
    out["budgetAmount"] = f.amount_micros ? Json(money_from_micros(*f.amount_micros)) : Json();
    out["startDate"] = f.start_date ? Json(*f.start_date) : Json();
    out["endDate"] = f.end_date ? Json(*f.end_date) : Json();
    return out;
}

PortfolioFields fields_of(const Stored& p) {
    // A NO_CAP row's stored cap is dropped here, so it still equals a NO_CAP request, which
    // carries no amount.
    return {p.name, p.policy, p.policy == "NO_CAP" ? std::nullopt : p.cap, p.start, p.end};
}

Result<void> record_change(App& a, const Principal& who, const std::string& account,
                           const std::string& kind, const std::string& entity,
                           const std::string& action, const Json& before, const Json& after,
                           const std::string& outcome, bool confirmed,
                           const std::optional<std::string>& request_id) {
    // The source column is always 'api'; confirmed is stored as 1 or 0.
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, action, "
        "before, after, source, outcome, platform_confirmed, request_key) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'api', ?, ?, ?)",
        {a.now_ms(), who.org_id, who.user_id, account, kind, entity, action, before.dump(),
         after.dump(), outcome, std::int64_t{confirmed ? 1 : 0}, nullable(request_id)}));
    return {};
}

Result<void> name_is_free(App& a, const std::string& account_id, const std::string& name,
                          std::int64_t except) {
    // Comparison is case-insensitive and skips archived portfolios and the row named by except.
    // Edits pass their own id; create passes 0.
    auto taken = TAVRIN_TRY(a.db->scalar(
        "SELECT COUNT(*) FROM ad_portfolios WHERE account_id = ? AND lower(name) = lower(?) AND id "
        "<> ? AND state <> 'archived'",
        {account_id, name, except}));
    if (taken > 0) return conflict("a portfolio named \"" + name + "\" already exists");
    return {};
}

void wait_for(App& a, std::int64_t ms) {
    // Sleeps in 20 ms steps so a stopping app cuts the delay short within about one step.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!a.stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// What the simulated Amazon side does with the next portfolio change.
PlatformVerdict next_verdict(App& a, std::optional<PlatformRule>& rule) {
    // Each call consumes one use of a matching rule, so in a move every campaign draws its own
    // verdict.
    rule = a.platform.take(k_family);
    if (rule && rule->delay_ms > 0) wait_for(a, rule->delay_ms);
    // With no scripted rule, the platform confirms.
    return rule ? rule->verdict : PlatformVerdict::confirmed;
}

std::string refusal_of(const std::optional<PlatformRule>& rule) {
    // A rule with an empty message gets the generic refusal text.
    return rule && !rule->message.empty() ? rule->message : "Amazon Ads refused the change";
}

bool is_unknown(PlatformVerdict v) {
    return v == PlatformVerdict::unknown_applied || v == PlatformVerdict::unknown_not_applied;
}

constexpr const char* k_unconfirmed =
    "Amazon Ads did not confirm the portfolio change; refresh the portfolios before submitting "
    "again";

}  // namespace

// Inverse of parse_portfolio_id: 42 becomes "pf-42".
std::string portfolio_public_id(std::int64_t id) {
    return "pf-" + std::to_string(id);
}

std::optional<std::int64_t> parse_portfolio_id(const std::string& text) {
    // Length 4 to 21 allows "pf-" plus 1 to 18 digits, which always fits in int64, so stoll cannot
    // overflow. "pf-007" parses to 7; "pf-" and "pf-1a" are rejected.
    if (text.size() < 4 || text.size() > 21 || text.rfind("pf-", 0) != 0) return std::nullopt;
    std::string digits = text.substr(3);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(digits);
}

Result<PortfolioFields> portfolio_fields(const Json& body) {
    PortfolioFields f;
    // The raw name may be up to 4096 long; only the trimmed name must fit k_max_name.
    auto name = TAVRIN_TRY(required_string(body, "portfolioName", 4096));
    auto first = name.find_first_not_of(" \t\r\n");
    auto last = name.find_last_not_of(" \t\r\n");
    // Trims spaces, tabs and line breaks at both ends; a name of only whitespace becomes empty and
    // is rejected.
    f.name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    if (f.name.empty()) return unprocessable("portfolioName must not be empty");
    if (f.name.size() > k_max_name) return unprocessable("portfolioName is at most 255 characters");
    auto policy = TAVRIN_TRY(optional_string(body, "budgetPolicy", 32));
    f.policy = policy.value_or("NO_CAP");
    if (std::find(k_policies.begin(), k_policies.end(), f.policy) == k_policies.end())
        return unprocessable("budgetPolicy must be NO_CAP, MONTHLY_RECURRING or DATE_RANGE");
    // For NO_CAP, any budgetAmount or dates in the body are ignored and left empty.
    if (f.policy == "NO_CAP") return f;

    auto amount = body.find("budgetAmount");
    // Missing, null and empty-string amounts all count as absent.
    if (amount == body.end() || amount->is_null() ||
        (amount->is_string() && amount->get_ref<const std::string&>().empty()))
        return unprocessable("budgetAmount is required unless the budget policy is NO_CAP");
    f.amount_micros = TAVRIN_TRY(money_field(*amount, "budgetAmount", 10'000, k_max_cap_micros));
    // A monthly cap ignores startDate and endDate.
    if (f.policy == "MONTHLY_RECURRING") return f;

    auto start = TAVRIN_TRY(optional_string(body, "startDate", 64));
    auto end = TAVRIN_TRY(optional_string(body, "endDate", 64));
    if (!start || start->empty() || !end || end->empty())
        return unprocessable("a DATE_RANGE portfolio needs startDate and endDate");
    // Only the first 10 characters are kept, so a timestamp such as "YYYY-MM-DDThh:mm" is cut to
    // its date.
    f.start_date = start->substr(0, 10);
    f.end_date = end->substr(0, 10);
    auto from = parse_day(*f.start_date);
    auto to = parse_day(*f.end_date);
    if (!from) return unprocessable("startDate must be a date (YYYY-MM-DD)");
    if (!to) return unprocessable("endDate must be a date (YYYY-MM-DD)");
    if (*to < *from) return unprocessable("endDate must not be before startDate");
    return f;
}

Result<Json> list_portfolios(App& a, const std::string& account_id) {
    std::vector<Stored> rows;
    // All rows are gathered before rendering; portfolio_json then runs its own spend query for
    // each portfolio.
    TAVRIN_TRY(a.db->each(std::string(k_select) + "WHERE p.account_id = ? ORDER BY p.id",
                          {account_id}, [&](const Row& r) { rows.push_back(stored_of(r)); }));
    Json out = Json::array();
    for (const auto& p : rows) out.push_back(portfolio_json(a, p));
    return out;
}

Result<Json> list_portfolio_campaigns(App& a, const std::string& account_id) {
    Json errors = Json::array();
    std::vector<std::string> failing;
    TAVRIN_TRY(
        a.db->each("SELECT ad_type, message FROM ad_portfolio_listing_errors ORDER BY ad_type", {},
                   [&](const Row& r) {
                       failing.push_back(r.text(0));
                       errors.push_back({{"type", r.text(0)}, {"message", r.text(1)}});
                   }));
    Json items = Json::array();
    TAVRIN_TRY(a.db->each(
        "SELECT id, platform_campaign_id, name, ad_type, portfolio_id, state, status FROM "
        "ad_campaigns WHERE account_id = ? ORDER BY ad_type, id",
        {account_id}, [&](const Row& r) {
            std::string code = code_of(r.integer(3));
            // Returning from the row callback skips this campaign.
            if (std::find(failing.begin(), failing.end(), code) != failing.end()) return;
            Json item{{"id", public_id(EntityKind::campaign, r.integer(0))},
                      {"campaignId", r.text(1)},
                      {"name", r.text(2)},
                      {"type", code},
                      {"state", r.text(6) == "archived" ? std::string("archived") : r.text(5)}};
            if (!r.is_null(4)) item["portfolioId"] = portfolio_public_id(r.integer(4));
            items.push_back(std::move(item));
        }));
    return Json{{"items", std::move(items)}, {"errors", std::move(errors)}};
}

Result<Json> create_portfolio(App& a, const Principal& who, const std::string& account_id,
                              const PortfolioFields& fields,
                              const std::optional<std::string>& request_id) {
    std::lock_guard lock(portfolio_mutex());
    // Looked up before the name check, so a retry of an unconfirmed create returns the portfolio
    // it made instead of a conflict on its own name.
    if (request_id) {
        // A create Amazon applied without confirming: the retry finds what it made.
        auto made = TAVRIN_TRY(a.db->first<Stored>(
            std::string(k_select) + "WHERE p.account_id = ? AND p.request_id = ?",
            {account_id, *request_id}, stored_of));
        if (made) return portfolio_json(a, *made);
    }
    TAVRIN_TRY(name_is_free(a, account_id, fields.name, 0));
    std::optional<PlatformRule> rule;
    PlatformVerdict verdict = next_verdict(a, rule);
    // A failed verdict only comes from a taken rule, so rule is set here.
    if (verdict == PlatformVerdict::failed) return fail({rule->status, refusal_of(rule)});
    // unknown_not_applied writes nothing, not even a log entry.
    if (verdict == PlatformVerdict::unknown_not_applied) return fail({504, k_unconfirmed});

    Database::Transaction tx(*a.db);
    std::int64_t now = a.now_ms();
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_portfolios (account_id, name, budget_micros, state, updated_at, "
        "budget_policy, start_date, end_date, request_id) VALUES (?, ?, ?, 'enabled', ?, ?, ?, ?, "
        "?)",
        {account_id, fields.name, nullable(fields.amount_micros), now, fields.policy,
         nullable(fields.start_date), nullable(fields.end_date), nullable(request_id)}));
    // Read on the same connection while the mutex is held, so it is this insert's row id.
    std::int64_t id = TAVRIN_TRY(a.db->scalar("SELECT last_insert_rowid()"));
    bool unknown = is_unknown(verdict);
    // unknown_applied keeps the row and logs it as "unknown"; the unconfirmed verdict logs
    // "succeeded" with confirmed false. A later retry with the same request_id finds the row
    // through the lookup above.
    TAVRIN_TRY(record_change(a, who, account_id, "pf", portfolio_public_id(id), "createPortfolio",
                             Json::object(), record_of(fields), unknown ? "unknown" : "succeeded",
                             verdict == PlatformVerdict::confirmed, request_id));
    TAVRIN_TRY(tx.commit());
    // Reported only after the commit, so the portfolio exists even though the caller gets 504.
    if (unknown) return fail({504, k_unconfirmed});
    auto made = TAVRIN_TRY(find_portfolio(a, account_id, id));
    if (!made) return internal_error("the new portfolio cannot be read");
    return portfolio_json(a, *made);
}

Result<Json> edit_portfolio(App& a, const Principal& who, const std::string& account_id,
                            std::int64_t id, const std::optional<std::string>& expected_version,
                            const PortfolioFields& fields,
                            const std::optional<std::string>& request_id) {
    std::lock_guard lock(portfolio_mutex());
    // Checks run in order: existence, archived, version, name, then the no-change case.
    auto found = TAVRIN_TRY(find_portfolio(a, account_id, id));
    std::string public_text = portfolio_public_id(id);
    if (!found) return not_found("no portfolio " + public_text + " in this account");
    const Stored& p = *found;
    if (p.state == "archived")
        return unprocessable("the portfolio " + public_text + " is archived");
    std::string version = iso8601(p.updated_at);
    // Without an expected version the check is skipped and the edit applies to whatever is stored.
    if (expected_version && *expected_version != version) {
        return conflict("the portfolio " + public_text +
                        " changed since it was loaded (now version " + version +
                        "); refresh the portfolios and edit it again");
    }
    TAVRIN_TRY(name_is_free(a, account_id, fields.name, id));
    Json before = record_of(fields_of(p));
    Json after = record_of(fields);
    // An edit that changes nothing returns the current portfolio: no platform rule is consumed, no
    // log entry is written and the version stays.
    if (before == after) return portfolio_json(a, p);

    std::optional<PlatformRule> rule;
    PlatformVerdict verdict = next_verdict(a, rule);
    if (verdict == PlatformVerdict::failed) return fail({rule->status, refusal_of(rule)});
    if (verdict == PlatformVerdict::unknown_not_applied) return fail({504, k_unconfirmed});

    Database::Transaction tx(*a.db);
    // Versions only move forward, even when two edits land within one millisecond.
    std::int64_t next = std::max(a.now_ms(), p.updated_at + 1);
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_portfolios SET name = ?, budget_micros = ?, budget_policy = ?, start_date = ?, "
        "end_date = ?, updated_at = ? WHERE id = ?",
        {fields.name, nullable(fields.amount_micros), fields.policy, nullable(fields.start_date),
         nullable(fields.end_date), next, id}));
    bool unknown = is_unknown(verdict);
    TAVRIN_TRY(record_change(a, who, account_id, "pf", public_text, "updatePortfolio", before,
                             after, unknown ? "unknown" : "succeeded",
                             verdict == PlatformVerdict::confirmed, request_id));
    TAVRIN_TRY(tx.commit());
    if (unknown) return fail({504, k_unconfirmed});
    auto changed = TAVRIN_TRY(find_portfolio(a, account_id, id));
    if (!changed) return internal_error("the portfolio cannot be read");
    return portfolio_json(a, *changed);
}

Result<Json> move_portfolio_campaigns(App& a, const Principal& who, const std::string& account_id,
                                      std::optional<std::int64_t> destination,
                                      const std::vector<PortfolioMoveItem>& items,
                                      const std::optional<std::string>& request_id) {
    // Items are answered one by one: a refused item does not stop the rest, but a database error
    // ends the whole call. An empty destination removes campaigns from their portfolio.
    std::lock_guard lock(portfolio_mutex());
    // The destination is checked once, before any item, so a missing or archived one fails the
    // whole request.
    if (destination) {
        auto target = TAVRIN_TRY(find_portfolio(a, account_id, *destination));
        if (!target)
            return not_found("no portfolio " + portfolio_public_id(*destination) +
                             " in this account");
        if (target->state == "archived")
            return unprocessable("the portfolio " + portfolio_public_id(*destination) +
                                 " is archived");
    }
    auto name_of = [](std::optional<std::int64_t> p) {
        return p ? portfolio_public_id(*p) : std::string("no portfolio");
    };
    Json out = Json::array();
    for (const auto& item : items) {
        Json answer{{"campaignId", item.campaign_id}, {"type", item.type}};
        auto finish = [&](const char* status, const std::string& message) {
            answer["status"] = status;
            if (!message.empty()) answer["message"] = message;
            out.push_back(answer);
        };
        struct Campaign {
            std::int64_t id;
            std::int64_t type;
            std::optional<std::int64_t> portfolio;
            bool archived;
        };
        auto local = parse_public_id(EntityKind::campaign, item.campaign_id);
        // The item may name the campaign by its public id or its platform id; a text that is not a
        // public id binds NULL for the local id.
        auto campaign = TAVRIN_TRY(a.db->first<Campaign>(
            "SELECT id, ad_type, portfolio_id, state = 'archived' OR status = 'archived' FROM "
            "ad_campaigns WHERE account_id = ? AND (id = ? OR platform_campaign_id = ?)",
            {account_id, nullable(local), item.campaign_id}, [](const Row& r) {
                return Campaign{r.integer(0), r.integer(1),
                                r.is_null(2) ? std::nullopt : std::optional(r.integer(2)),
                                r.integer(3) != 0};
            }));
        auto type = type_of_code(item.type);
        // A wrong type code reads as "not found", just like a missing campaign.
        if (!campaign || !type || static_cast<std::int64_t>(*type) != campaign->type) {
            finish("failed",
                   "no " + item.type + " campaign " + item.campaign_id + " in this account");
            continue;
        }
        if (campaign->archived) {
            finish("failed", "the campaign is archived and cannot move");
            continue;
        }
        // Optimistic check: the caller states the portfolio the campaign was listed in; an empty
        // value means it was in none.
        if (campaign->portfolio != item.expected_portfolio) {
            finish("failed", "the campaign moved since it was listed (now in " +
                                 name_of(campaign->portfolio) + "); refresh and try again");
            continue;
        }
        // Checked after the expected portfolio, so a stale listing fails even when the campaign is
        // already at the destination.
        if (campaign->portfolio == destination) {
            finish("skipped", "the campaign is already there");
            continue;
        }
        std::optional<PlatformRule> rule;
        PlatformVerdict verdict = next_verdict(a, rule);
        if (verdict == PlatformVerdict::failed) {
            finish("failed", refusal_of(rule));
            continue;
        }
        std::string entity = public_id(EntityKind::campaign, campaign->id);
        auto portfolio_json_of = [](std::optional<std::int64_t> p) {
            return Json{{"portfolioId", p ? Json(portfolio_public_id(*p)) : Json()}};
        };
        Database::Transaction tx(*a.db);
        // unknown_not_applied leaves the campaign in place but still writes an "unknown" log
        // entry. The unconfirmed verdict moves it and reports success.
        if (verdict != PlatformVerdict::unknown_not_applied) {
            TAVRIN_TRY(a.db->execute(
                "UPDATE ad_campaigns SET portfolio_id = ?, updated_at = MAX(?, updated_at + 1) "
                "WHERE id = ?",
                {nullable(destination), a.now_ms(), campaign->id}));
        }
        bool unknown = is_unknown(verdict);
        TAVRIN_TRY(record_change(
            a, who, account_id, std::string(entity_family(EntityKind::campaign)), entity,
            "movePortfolio", portfolio_json_of(campaign->portfolio), portfolio_json_of(destination),
            unknown ? "unknown" : "succeeded", verdict == PlatformVerdict::confirmed, request_id));
        TAVRIN_TRY(tx.commit());
        // Not a failure: the move may have happened, so it must be checked, not simply redone.
        if (unknown)
            finish("unknown",
                   "Amazon Ads did not confirm this move; refresh the campaigns before moving it "
                   "again");
        else
            finish("success", "");
    }
    return Json{{"items", std::move(out)}};
}

Result<void> seed_portfolio_policies(Database& db, const std::string& account_id,
                                     std::int64_t today, std::int64_t cap_micros,
                                     std::int64_t now_ms) {
    // Relies on the seeded portfolios named 'Always on' and 'Seasonal push'; accounts without them
    // are left as they are.
    TAVRIN_TRY(db.execute(
        "UPDATE ad_portfolios SET budget_policy = 'MONTHLY_RECURRING' WHERE account_id = ? AND "
        "name = 'Always on'",
        {account_id}));
    // Seasonal push gets a fifth of cap_micros and a range from 20 days before today to 10 days
    // after, so it is active today.
    TAVRIN_TRY(db.execute(
        "UPDATE ad_portfolios SET budget_policy = 'DATE_RANGE', budget_micros = ?, start_date = ?, "
        "end_date = ? WHERE account_id = ? AND name = 'Seasonal push'",
        {cap_micros / 5, day_text(today - 20), day_text(today + 10), account_id}));
    // Adds an uncapped portfolio; its updated_at is now_ms, so its first version is the seeding
    // time.
    TAVRIN_TRY(
        db.execute("INSERT INTO ad_portfolios (account_id, name, budget_micros, state, updated_at, "
                   "budget_policy) VALUES (?, 'Brand defense', NULL, 'enabled', ?, 'NO_CAP')",
                   {account_id, now_ms}));
    return {};
}

Result<void> script_portfolio_listing_error(App& a, const std::string& type,
                                            const std::optional<std::string>& message) {
    // Only sp, sb or sd may be scripted, matching the codes list_portfolio_campaigns checks.
    if (!type_of_code(type)) return unprocessable("type must be sp, sb or sd");
    // An absent message clears the type's error; otherwise it is set, replacing any earlier
    // message.
    if (!message) {
        TAVRIN_TRY(
            a.db->execute("DELETE FROM ad_portfolio_listing_errors WHERE ad_type = ?", {type}));
        return {};
    }
    TAVRIN_TRY(a.db->execute(
        "INSERT OR REPLACE INTO ad_portfolio_listing_errors (ad_type, message) VALUES (?, ?)",
        {type, *message}));
    return {};
}

}  // namespace sandbox
