// Campaigns: the list with performance over a local date range, single and bulk changes, sync.
#include <chrono>
#include <cstdio>
#include <thread>

#include "sandbox/ad_changes.hpp"
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/staged_task.hpp"

namespace sandbox {
namespace {

// The sixteen columns every campaign read uses, in the order write_campaign reads them by position
// (0 is id, 15 is updated_at); adding or moving a column here means renumbering the reads there.
// The trailing space lets callers append a JOIN or WHERE directly.
constexpr const char* k_campaign_columns =
    "SELECT c.id, c.account_id, c.ad_type, c.name, c.state, c.status, c.budget_micros, "
    "c.budget_type, "
    "c.targeting_type, c.bidding_strategy, c.start_date, c.end_date, c.portfolio_id, "
    "c.platform_campaign_id, "
    "c.created_at, c.updated_at FROM ad_campaigns c ";

// One campaign record; the list writes thousands, so it goes straight to text.
void write_campaign(JsonWriter& out, const Row& r, const AccountRef* account,
                    const MetricTotals* metrics) {
    out.begin_object();
    out.key("id").string(public_id(EntityKind::campaign, r.integer(0)));
    out.key("campaignName").string(r.text(3));
    out.key("adAccountId").string(r.text(1));
    out.key("campaignType").string(ad_type_name(static_cast<AdType>(r.integer(2))));
    out.key("state").string(r.text(4));
    out.key("status").string(r.text(5));
    out.key("budgetAmount").number(money_from_micros(r.integer(6)));
    out.key("budgetType").string(r.text(7));
    out.key("targetingType").string(r.text(8));
    out.key("biddingStrategy").string(r.text(9));
    out.key("startDate").string(r.text(10));
    out.key("endDate");
    r.is_null(11) ? out.null() : out.string(r.text(11));
    out.key("portfolioId");
    // Portfolio ids get a "pf-" prefix, so a stored 7 becomes "pf-7", while a null portfolio stays
    // a JSON null.
    r.is_null(12) ? out.null() : out.string("pf-" + std::to_string(r.integer(12)));
    out.key("platformCampaignId").string(r.text(13));
    // createdAt goes through iso8601 while updatedAt goes through version_text, so the two
    // timestamps need not share a format.
    out.key("createdAt").string(iso8601(r.integer(14)));
    out.key("updatedAt").string(version_text(r.integer(15)));
    // Currency and metrics appear only when the caller passes them; map_campaign passes neither,
    // and get_campaign adds both to the parsed record afterwards.
    if (account) {
        out.key("currencyCode").string(account->currency);
    }
    if (metrics) {
        out.key("metrics");
        write_metrics(out, *metrics);
    }
    out.end_object();
}

// Renders one row with the same writer the list uses and parses the text back, so a single record
// and a list entry carry the same fields in the same formats.
Json map_campaign(const Row& r) {
    JsonWriter out;
    write_campaign(out, r, nullptr, nullptr);
    return Json::parse(out.text());
}

// Read routes list three scopes, while changes and sync each name one; how a list of scopes is
// matched is up to the Router.
const Scopes k_campaign_read = {"ads:campaign:read", "ads:campaign:manage", "ads:report:read"};
const Scopes k_campaign_manage = {"ads:campaign:manage"};
const Scopes k_campaign_act = {"ads:campaign:act"};

Outcome list_campaigns(RequestContext& ctx) {
    // Every query parameter is checked before the database is touched, so a bad filter fails
    // without building anything.
    auto type = TAVRIN_TRY(ad_type_param(ctx.req));
    auto state = TAVRIN_TRY(state_param(ctx.req));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto held = ctx.svc.db->hold();
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    // Pages poll and reload this list often; its text is kept until any data changes.
    std::string key = "campaigns:" + ctx.user().org_id;
    // The key is the org plus every query parameter in iteration order, e.g. org "o1" with type=sp
    // gives "campaigns:o1&type=sp"; the same filters met in another order make a separate entry.
    for (const auto& [name, value] : ctx.req.params) key += "&" + name + "=" + value;
    // The change count is read before the list is built: if data changes while building, the entry
    // is stored under the older count, so the next request sees a different count and rebuilds.
    std::int64_t version = ctx.svc.db->change_count();
    {
        std::lock_guard lock(ctx.svc.cache_mutex);
        auto it = ctx.svc.cache.find(key);
        // A hit needs both the key and an unchanged count; a stale entry is not removed here but
        // overwritten after the rebuild.
        if (it != ctx.svc.cache.end() && it->second.version == version) {
            return Reply::text(it->second.body, "application/json; charset=utf-8");
        }
    }
    JsonWriter out;
    out.begin_array();
    // One zeroed totals object serves every campaign without fact rows, so each entry still
    // carries a metrics object.
    const MetricTotals none;
    for (const auto& account : accounts) {
        // The range is worked out per account because its time zone decides which dates the
        // requested range covers; two accounts in different zones can get different spans from the
        // same parameters.
        auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
        MetricQuery q{account.id, type, std::nullopt, days, window};
        // totals maps campaign id to totals for this account's range and ad type; the state filter
        // is applied only by the row query below.
        auto totals = TAVRIN_TRY(campaign_totals(*ctx.svc.db, q));
        // Each "?n IS NULL OR" clause lets a missing filter match every row, and ORDER BY c.id
        // keeps the order stable across rebuilds.
        TAVRIN_TRY(ctx.svc.db->each(
            std::string(k_campaign_columns) +
                "WHERE c.account_id = ?1 AND (?2 IS NULL OR c.ad_type = ?2) AND (?3 IS NULL OR "
                "c.state = ?3) "
                "ORDER BY c.id",
            {account.id, nullable(type), nullable(state)}, [&](const Row& rw) {
                auto it = totals.find(rw.integer(0));
                write_campaign(out, rw, &account, it == totals.end() ? &none : &it->second);
            }));
    }
    out.end_array();
    // take() moves the text out of the writer; one copy goes into the cache and the original is
    // moved into the reply.
    std::string body = out.take();
    {
        std::lock_guard lock(ctx.svc.cache_mutex);
        // Old query variants are dropped rather than kept without bound.
        if (ctx.svc.cache.size() > 256) ctx.svc.cache.clear();
        ctx.svc.cache[key] = {version, body};
    }
    return Reply::text(std::move(body), "application/json; charset=utf-8");
}

Result<Json> campaign_record(App& a, const Principal& who, std::int64_t id) {
    // The join to ad_accounts limits the lookup to the caller's org, so a campaign in another org
    // gets the same 404 as one that does not exist.
    auto found = TAVRIN_TRY(a.db->first<Json>(
        std::string(k_campaign_columns) +
            "JOIN ad_accounts a ON a.id = c.account_id WHERE c.id = ? AND a.org_id = ?",
        {id, who.org_id}, map_campaign));
    if (!found) return not_found("no campaign " + public_id(EntityKind::campaign, id));
    return std::move(*found);
}

Result<std::int64_t> campaign_id_of(const std::string& text) {
    // An id that does not parse for the campaign kind gets a 404, the same answer as an unknown
    // id.
    auto id = parse_public_id(EntityKind::campaign, text);
    if (!id) return not_found("no campaign " + text);
    return *id;
}

Outcome get_campaign(RequestContext& ctx) {
    auto id = TAVRIN_TRY(campaign_id_of(ctx.param(1)));
    auto record = TAVRIN_TRY(campaign_record(ctx.svc, ctx.user(), id));
    // The account comes from the record's adAccountId through owned_account, which supplies the
    // time zone for the day range and the currency set below.
    auto account = TAVRIN_TRY(owned_account(ctx, record["adAccountId"]));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
    auto totals =
        TAVRIN_TRY(campaign_totals(*ctx.svc.db, {account.id, std::nullopt, id, days, window}));
    auto it = totals.find(id);
    record["currencyCode"] = account.currency;
    // A campaign with no totals in the range still gets a metrics object, built from zeroed
    // totals.
    record["metrics"] = metrics_json(it == totals.end() ? MetricTotals{} : it->second);
    return Reply::of(std::move(record));
}

// One point per day of the range in the account's time zone; a day without any fact row has no
// sales figure rather than a zero, so the chart shows a gap instead of a false dip.
Outcome get_campaign_chart(RequestContext& ctx) {
    auto id = TAVRIN_TRY(campaign_id_of(ctx.param(1)));
    auto record = TAVRIN_TRY(campaign_record(ctx.svc, ctx.user(), id));
    auto account = TAVRIN_TRY(owned_account(ctx, record["adAccountId"]));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
    auto series =
        TAVRIN_TRY(daily_series(*ctx.svc.db, {account.id, std::nullopt, id, days, window}));
    JsonWriter out;
    out.begin_array();
    auto next = series.begin();
    // One cursor walks the series while days run from from to to inclusive, so the series is read
    // in ascending day order. For days 10 to 12 with series days 9 and 11: day 10 skips 9 and
    // stops at 11, so spend is 0 and sales null; day 11 is known; day 12 finds the cursor at the
    // end and is unknown.
    for (std::int64_t day = days.from; day <= days.to; ++day) {
        while (next != series.end() && next->first < day) ++next;
        bool known = next != series.end() && next->first == day;
        out.begin_object();
        out.key("date").string(day_text(day));
        out.key("spend").number(known ? money_amount(next->second.spend) : 0.0);
        out.key("sales").optional_number(known ? std::optional(money_amount(next->second.sales))
                                               : std::nullopt);
        out.end_object();
    }
    out.end_array();
    return Reply::text(out.take(), "application/json; charset=utf-8");
}

// The smallest daily budget Amazon accepts in a marketplace, in micros of its currency.
std::int64_t minimum_daily_budget(const std::string& currency) {
    // JPY's minimum is a hundred times that of the others; any currency not named here gets the
    // one-unit minimum.
    if (currency == "JPY") return 100 * k_micros;
    return 1 * k_micros;
}

std::string money_text(std::int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", money_from_micros(micros));
    return text;
}

// Amazon refuses a daily budget below the marketplace minimum, whoever sends it.
std::optional<std::string> budget_refusal(App& a, const Json& record, std::int64_t budget) {
    // The currency is read from the record's account with no org filter; campaign_record already
    // limited the record to the caller's org.
    auto currency = a.db->first<std::string>("SELECT currency_code FROM ad_accounts WHERE id = ?",
                                             {record["adAccountId"].get<std::string>()},
                                             [](const Row& r) { return r.text(0); });
    // When the lookup fails or the account row is missing, no refusal is made and the budget
    // passes this check.
    if (!currency || !*currency) return std::nullopt;
    std::int64_t minimum = minimum_daily_budget(**currency);
    // Example: a JPY account asking for 50 units is below the 100-unit minimum and gets the
    // refusal text; exactly 100 passes because the test is >=.
    if (budget >= minimum) return std::nullopt;
    return "the daily budget " + money_text(budget) + " is below the marketplace minimum of " +
           money_text(minimum) + " " + **currency;
}

// The change an action makes to one campaign, or the reason it cannot apply.
struct Planned {
    // Column names and new values for apply_change; left empty when the action matches none of the
    // cases in plan.
    std::vector<std::pair<std::string, SqlValue>> columns;
    // When set, nothing is written and this outcome goes back to the caller unchanged.
    std::optional<ItemOutcome> refused;
};

Planned plan(App& a, const Principal& who, std::int64_t id, const std::string& action,
             std::optional<std::int64_t> budget) {
    Planned p;
    // A campaign that is missing or outside the caller's org becomes a failed item carrying that
    // error's message and status.
    auto record = campaign_record(a, who, id);
    if (!record) {
        p.refused = ItemOutcome{public_id(EntityKind::campaign, id), "failed", false,
                                record.error().message, record.error().status};
        return p;
    }
    // Either field reading archived locks the campaign; only archive still gets through, so
    // archiving an archived campaign is planned like any other.
    bool archived = (*record)["state"] == "archived" || (*record)["status"] == "archived";
    if (archived && action != "archive") {
        p.refused = ItemOutcome{public_id(EntityKind::campaign, id), "failed", false,
                                "the campaign " + public_id(EntityKind::campaign, id) +
                                    " is archived and cannot change",
                                409};
        return p;
    }
    // Pause, resume and archive write state and status together so the two columns stay equal.
    if (action == "pause") p.columns = {{"state", "paused"}, {"status", "paused"}};
    if (action == "resume") p.columns = {{"state", "enabled"}, {"status", "enabled"}};
    if (action == "archive") p.columns = {{"state", "archived"}, {"status", "archived"}};
    // The bulk name updateBudget and the single-route name update both set only budget_micros;
    // callers must supply a budget for them, since it is dereferenced here.
    if (action == "updateBudget" || action == "update") {
        if (auto refusal = budget_refusal(a, *record, *budget)) {
            p.refused =
                ItemOutcome{public_id(EntityKind::campaign, id), "failed", false, *refusal, 422};
            return p;
        }
        p.columns = {{"budget_micros", *budget}};
    }
    return p;
}

ItemOutcome change_campaign(App& a, const Principal& who, std::int64_t id,
                            const std::string& action, std::optional<std::int64_t> budget,
                            std::optional<std::string> expected, const std::string& source,
                            const std::optional<std::string>& key) {
    // Planning runs first, so a refused change returns its outcome without reaching apply_change.
    Planned p = plan(a, who, id, action, budget);
    if (p.refused) return *p.refused;
    ChangeSpec spec;
    spec.target.kind = EntityKind::campaign;
    spec.target.family = "campaigns";
    spec.target.id = id;
    spec.action = action;
    spec.columns = p.columns;
    // The expected version travels with the change to apply_change; the exported wrappers below
    // never set it.
    spec.expected_version = std::move(expected);
    spec.source = source;
    spec.request_key = key;
    return apply_change(a, who, spec);
}

// A daily budget: a positive amount with at most two decimals.
Result<std::int64_t> budget_of(const Json& value, const char* field) {
    // The lower and upper bounds in micros go to money_field, which parses and checks the amount.
    return money_field(value, field, 10'000, 1'000'000 * k_micros);
}

Outcome single_answer(App& a, const Principal& who, std::int64_t id, const ItemOutcome& item) {
    // A failed item becomes an error reply with its own HTTP status and message.
    if (item.status == "failed") return fail(item.http_status, item.error);
    // The record is read again after the change so the reply shows stored values, with the item's
    // outcome attached.
    auto record = TAVRIN_TRY(campaign_record(a, who, id));
    record["outcome"] = item.to_json();
    return Reply::of(std::move(record), item.http_status);
}

Outcome single_change(RequestContext& ctx, const std::string& action) {
    auto id = TAVRIN_TRY(campaign_id_of(ctx.param(1)));
    // Pause and resume may come without a body.
    Json body = Json::object();
    if (!ctx.req.body.empty()) {
        auto parsed = TAVRIN_TRY(parse_json_object(ctx.req));
        body = std::move(parsed);
    }
    auto key = TAVRIN_TRY(request_key_of(ctx.req, body));
    auto expected = TAVRIN_TRY(optional_string(body, "expectedVersion", 64));
    std::optional<std::int64_t> budget;
    // Only update needs budgetAmount; pause and resume ignore any budget in the body.
    if (action == "update") {
        if (!body.contains("budgetAmount")) return unprocessable("budgetAmount is required");
        auto b = TAVRIN_TRY(budget_of(body["budgetAmount"], "budgetAmount"));
        budget = b;
    }
    // The operation names the action and the id exactly as given in the path; once_per_request_key
    // receives it along with the key.
    std::string operation = action + " " + ctx.param(1);
    return once_per_request_key(ctx.svc, ctx.user(), key, operation, [&]() -> Outcome {
        ItemOutcome item =
            change_campaign(ctx.svc, ctx.user(), id, action, budget, expected, "api", key);
        return single_answer(ctx.svc, ctx.user(), id, item);
    });
}

Outcome update_campaign(RequestContext& ctx) {
    return single_change(ctx, "update");
}
Outcome pause_campaign(RequestContext& ctx) {
    return single_change(ctx, "pause");
}
Outcome resume_campaign(RequestContext& ctx) {
    return single_change(ctx, "resume");
}

Outcome bulk_campaigns(RequestContext& ctx) {
    // The budget is checked once for the whole batch, before anything changes.
    std::optional<std::int64_t> budget;
    {
        // The body is parsed here only to read the batch budget, and the Json goes out of scope
        // before run_bulk starts.
        auto body = TAVRIN_TRY(parse_json_object(ctx.req));
        if (body.value("action", "") == "updateBudget") {
            Json payload = body.value("payload", Json::object());
            if (!payload.is_object() || !payload.contains("budget"))
                return unprocessable("payload.budget is required");
            // A bad budget rejects the whole request here, before any item is planned.
            auto b = TAVRIN_TRY(budget_of(payload["budget"], "payload.budget"));
            budget = b;
        }
    }
    // run_bulk gets the allowed actions and the label "campaigns/bulk"; each item's own payload
    // argument is unnamed, so every item uses the one batch budget.
    return run_bulk(
        ctx, {"pause", "resume", "archive", "updateBudget"}, "campaigns/bulk",
        [&](const std::string& id_text, const std::string& action, const Json&,
            std::optional<std::string> expected, const std::optional<std::string>& key) {
            auto id = parse_public_id(EntityKind::campaign, id_text);
            // An id that does not parse becomes a failed item with 404 instead of failing the
            // batch.
            if (!id) return ItemOutcome{id_text, "failed", false, "no campaign " + id_text, 404};
            return change_campaign(ctx.svc, ctx.user(), *id, action, budget, std::move(expected),
                                   "bulk", key);
        });
}

// A sync lists the account's campaigns on Amazon, fetches them and saves them; each stage takes
// the sync step on the sandbox clock, so moving the clock on finishes it at once.
bool wait_for_platform_sync(App& a) {
    // The stage list is built once and shared by every sync.
    static const StagedTask stages({"requested", "listing", "fetching", "saved"});
    const std::int64_t step = a.sync_step_ms.load();
    // A step of zero or less means no wait at all: the sync counts as finished at once.
    if (step <= 0) return true;
    const std::int64_t started = a.now_ms();
    while (!a.stopping) {
        // due reports the stages reached between the start and now on the sandbox clock; the wait
        // ends once the latest of them is terminal.
        auto steps = stages.due("requested", started, a.now_ms(), step);
        if (!steps.empty() && stages.is_terminal(steps.back().stage)) return true;
        // Polling every 20 ms of real time while measuring progress on the sandbox clock is what
        // lets a clock move end the wait at the next poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached only when the service is stopping; sync_campaigns turns this into a 503.
    return false;
}

// Moves the account's campaigns that have appeared on Amazon into the service; answers how many.
Result<std::int64_t> pull_platform_campaigns(App& a, const std::string& account_id) {
    // now is read once so the count, copy and delete pick the same rows by appears_at, and both
    // timestamps of the new rows get this value.
    const std::int64_t now = a.now_ms();
    auto zone =
        TAVRIN_TRY(a.db->first<std::string>("SELECT timezone FROM ad_accounts WHERE id = ?",
                                            {account_id}, [](const Row& r) { return r.text(0); }));
    // An account without a row falls back to UTC; every pulled campaign starts on today's date in
    // the account's zone.
    const std::string today = day_text(local_day(zone.value_or("UTC"), now));
    // Count, copy and delete share one transaction so the rows copied are the rows removed,
    // committed together.
    Database::Transaction tx(*a.db);
    auto pulled = TAVRIN_TRY(a.db->scalar(
        "SELECT COUNT(*) FROM ad_platform_campaigns WHERE account_id = ? AND appears_at <= ?",
        {account_id, now}));
    if (pulled == 0) return std::int64_t{0};
    // Pulled campaigns start enabled; ordering by appears_at then id gives the new rows ids in the
    // order they appeared, and ?2 fills both created_at and updated_at.
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_campaigns (account_id, ad_type, name, state, status, budget_micros, "
        "targeting_type, bidding_strategy, start_date, platform_campaign_id, created_at, "
        "updated_at) SELECT account_id, ad_type, name, 'enabled', 'enabled', budget_micros, "
        "targeting_type, bidding_strategy, ?1, platform_campaign_id, ?2, ?2 FROM "
        "ad_platform_campaigns WHERE account_id = ?3 AND appears_at <= ?2 ORDER BY appears_at, id",
        {today, now, account_id}));
    TAVRIN_TRY(
        a.db->execute("DELETE FROM ad_platform_campaigns WHERE account_id = ? AND appears_at <= ?",
                      {account_id, now}));
    TAVRIN_TRY(tx.commit());
    // The count taken before the copy is the number moved.
    return pulled;
}

Outcome sync_campaigns(RequestContext& ctx) {
    Json body = Json::object();
    if (!ctx.req.body.empty()) {
        auto parsed = TAVRIN_TRY(parse_json_object(ctx.req));
        body = std::move(parsed);
    }
    auto account_id = TAVRIN_TRY(optional_string(body, "accountId", 128));
    std::vector<std::string> accounts;
    // An empty accountId is treated like an absent one and syncs every account.
    if (account_id && !account_id->empty()) {
        auto account = TAVRIN_TRY(owned_account(ctx, *account_id));
        // The expression yields 1 only when the account and its authorization are both active; 0
        // answers 409.
        auto active = TAVRIN_TRY(ctx.svc.db->scalar(
            "SELECT is_active = 1 AND auth_status = 'active' FROM ad_accounts WHERE id = ?",
            {*account_id}));
        if (active == 0) {
            return conflict(
                "the account's Amazon Ads authorization is not active; reauthorize it before "
                "syncing");
        }
        accounts.push_back(*account_id);
    } else {
        // With no accountId, every active, authorized account of the org is synced in position
        // order; the others are skipped without error.
        TAVRIN_TRY(ctx.svc.db->each(
            "SELECT id FROM ad_accounts WHERE org_id = ? AND is_active = 1 AND auth_status = "
            "'active' ORDER BY position",
            {ctx.user().org_id}, [&](const Row& rw) { accounts.push_back(rw.text(0)); }));
    }
    // The wait runs once for all accounts, after the permission checks and before any campaign is
    // pulled.
    if (!wait_for_platform_sync(ctx.svc)) return fail(503, "the service is stopping");
    // The records the service holds are what Amazon holds, apart from the campaigns made in
    // Amazon's console since the last sync; those come in now.
    std::int64_t synced = 0;
    for (const auto& id : accounts) {
        auto pulled = TAVRIN_TRY(pull_platform_campaigns(ctx.svc, id));
        auto n = TAVRIN_TRY(
            ctx.svc.db->scalar("SELECT COUNT(*) FROM ad_campaigns WHERE account_id = ?", {id}));
        // synced adds every campaign the account holds, not only new ones: an account with 5
        // campaigns that pulls 2 adds 7 to synced and audits new as 2.
        synced += n;
        audit(ctx.svc, &ctx.user(), "campaign.sync", "account:" + id,
              {{"synced", n}, {"new", pulled}});
    }
    return Reply::of({{"synced", synced}});
}

}  // namespace

// Passes no budget, expected version or request key, so plan's archived check still applies but no
// version is compared.
ItemOutcome change_campaign_state(App& a, const Principal& who, std::int64_t id,
                                  const std::string& action, const std::string& source) {
    return change_campaign(a, who, id, action, std::nullopt, std::nullopt, source, std::nullopt);
}

// Uses the updateBudget action, so plan applies both the archived check and the marketplace
// minimum.
ItemOutcome change_campaign_budget(App& a, const Principal& who, std::int64_t id,
                                   std::int64_t budget_micros, const std::string& source) {
    return change_campaign(a, who, id, "updateBudget", budget_micros, std::nullopt, source,
                           std::nullopt);
}

// Bulk and sync are POST routes while the id patterns are GET and PATCH; update is a PATCH on the
// bare id, pause and resume PATCH their own suffixed paths.
void register_campaign_routes(Router& r) {
    r.get("/ads/campaigns", Access::signed_in, list_campaigns, k_campaign_read);
    r.post("/ads/campaigns/bulk", Access::signed_in, bulk_campaigns, k_campaign_manage);
    r.post("/ads/campaigns/sync", Access::signed_in, sync_campaigns, k_campaign_act);
    r.get("/ads/campaigns/([^/]+)", Access::signed_in, get_campaign, k_campaign_read);
    r.get("/ads/campaigns/([^/]+)/chart", Access::signed_in, get_campaign_chart, k_campaign_read);
    r.patch("/ads/campaigns/([^/]+)", Access::signed_in, update_campaign, k_campaign_manage);
    r.patch("/ads/campaigns/([^/]+)/pause", Access::signed_in, pause_campaign, k_campaign_manage);
    r.patch("/ads/campaigns/([^/]+)/resume", Access::signed_in, resume_campaign, k_campaign_manage);
}

}  // namespace sandbox
