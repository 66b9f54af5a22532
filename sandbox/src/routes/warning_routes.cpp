// The organisation's metric diagnostics under /ads/warnings: summary figures, reminder rules,
// keyword and product warnings with their thresholds, the top performers of a profile and the CPC
// and sales series of one SKU. They work across every account of the organisation (or one
// profile), never on the account a page has selected.
#include <algorithm>
#include <cmath>
#include <map>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/warnings.hpp"

namespace sandbox {
namespace {

// Read routes list both scopes while write routes list only the manage scope.
// register_warning_routes passes k_manage to exactly the three routes that change data: creating a
// reminder, deleting a reminder and saving thresholds.
const Scopes k_read = {"ads:warning:read", "ads:warning:manage"};
const Scopes k_manage = {"ads:warning:manage"};

// sku_series covers the k_series_days days that end yesterday in the account's own time zone. For
// example, with today as day 1000 the series runs from day 970 to day 999, which is 30 entries.
constexpr std::int64_t k_series_days = 30;
// top_performers keeps at most this many campaigns after sorting them by sales.
constexpr std::size_t k_top_count = 5;
// Longest text accepted for a reminder's profile id, its campaign id and each of its four optional
// ids.
constexpr std::size_t k_id_length = 64;
// Upper bound for every threshold after the first four warning kinds. post_thresholds caps those
// first four at 1 instead.
constexpr double k_max_absolute = 1e9;

// Reads the basis from the query parameter `name`. A missing or empty parameter means yesterday.
// Any text that parse_basis rejects is refused as unprocessable, and the message names the
// parameter that was actually read.
Result<WarningBasis> basis_param(const httplib::Request& req, const char* name = "ftype") {
    auto text = query(req, name);
    if (!text || text->empty()) return WarningBasis::yesterday;
    auto b = parse_basis(*text);
    if (!b) return unprocessable(std::string(name) + " must be yesterday, sequent or co");
    return *b;
}

// Works like basis_param for recordType. A missing or empty value means keyword.
Result<WarningDimension> dimension_param(const httplib::Request& req) {
    auto text = query(req, "recordType");
    if (!text || text->empty()) return WarningDimension::keyword;
    auto d = parse_dimension(*text);
    if (!d) return unprocessable("recordType must be keyword or product");
    return *d;
}

// Pairs each account from scoped_accounts with its timezone and advertising profile. The
// organisation's profiles are loaded into a map in one query rather than one query per account. An
// account with no row in that map gets an empty profile id, because operator[] inserts a default
// string.
Result<std::vector<WarningSubject>> subjects(RequestContext& ctx) {
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    std::map<std::string, std::string> profiles;
    TAVRIN_TRY(ctx.svc.db->each("SELECT id, profile_id FROM ad_accounts WHERE org_id = ?",
                                {ctx.user().org_id},
                                [&](const Row& r) { profiles[r.text(0)] = r.text(1); }));
    std::vector<WarningSubject> out;
    for (const auto& a : accounts) out.push_back({a.id, a.timezone, profiles[a.id]});
    return out;
}

// The account behind an advertising profile of the organisation.
Result<AccountRef> profile_account(RequestContext& ctx, const std::string& profile_id) {
    // The join through ad_accounts limits the lookup to the caller's organisation. A profile of
    // another organisation therefore gets the same not-found answer as an id that does not exist.
    // The account id that is found is then passed through owned_account to build the AccountRef.
    auto account = TAVRIN_TRY(ctx.svc.db->first<std::string>(
        "SELECT p.account_id FROM profiles p JOIN ad_accounts a ON a.id = p.account_id WHERE "
        "a.org_id = ? AND p.id = ?",
        {ctx.user().org_id, profile_id}, [](const Row& r) { return r.text(0); }));
    if (!account) return not_found("no advertising profile " + profile_id);
    return owned_account(ctx, *account);
}

// --- summary figures -----------------------------------------------------------------------

Outcome account_groups(RequestContext& ctx) {
    // Lists each shop of the organisation in position order, with its number of ad accounts. The
    // LEFT JOIN keeps shops that have no accounts, and COUNT(a.id) skips their null account ids,
    // so those shops report 0.
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT s.id, s.shop_name, s.marketplace, COUNT(a.id) FROM shops s LEFT JOIN ad_accounts a "
        "ON a.shop_id = s.id WHERE s.org_id = ? GROUP BY s.id ORDER BY s.position",
        {ctx.user().org_id}, [&](const Row& r) {
            out.push_back({{"id", r.text(0)},
                           {"name", r.text(1)},
                           {"marketplace", r.text(2)},
                           {"accountCount", r.integer(3)}});
        }));
    return Reply::of(std::move(out));
}

// Counts the organisation's enabled campaigns per stored ad type, and adds each group's count into
// total. For example, groups of 3 and 2 give totalEnabled 5. Types are stored as integers and
// named through ad_type_name.
Outcome enabled_by_type(RequestContext& ctx) {
    Json by_type = Json::object();
    std::int64_t total = 0;
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT c.ad_type, COUNT(*) FROM ad_campaigns c JOIN ad_accounts a ON a.id = c.account_id "
        "WHERE a.org_id = ? AND c.state = 'enabled' GROUP BY c.ad_type",
        {ctx.user().org_id}, [&](const Row& r) {
            auto type = static_cast<AdType>(r.integer(0));
            by_type[std::string(ad_type_name(type))] = r.integer(1);
            total += r.integer(1);
        }));
    return Reply::of({{"totalEnabled", total}, {"byType", std::move(by_type)}});
}

// The comparison is exact and case-sensitive, so "sp" is refused.
Result<AdType> campaign_type_of(const std::string& text) {
    if (text == "SP") return AdType::sponsored_products;
    if (text == "SB") return AdType::sponsored_brands;
    if (text == "SD") return AdType::sponsored_display;
    return unprocessable("campaignType must be SP, SB or SD");
}

// campaignType may be at most 8 characters and must be SP, SB or SD. The count spans every account
// of the organisation.
Outcome sum_by_type(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto type_text = TAVRIN_TRY(required_string(body, "campaignType", 8));
    auto type = TAVRIN_TRY(campaign_type_of(type_text));
    // Campaigns that still run or can run again: archived ones are left out.
    auto count = TAVRIN_TRY(ctx.svc.db->scalar(
        "SELECT COUNT(*) FROM ad_campaigns c JOIN ad_accounts a ON a.id = c.account_id WHERE "
        "a.org_id = ? AND c.ad_type = ? AND c.status <> 'archived'",
        {ctx.user().org_id, static_cast<std::int64_t>(type)}));
    return Reply::of({{"count", count}});
}

// Reads begin and end, each at most 10 characters, as day numbers. Both ends are inclusive. Equal
// days are allowed. end minus begin may be at most 366: day 100 to day 466 passes, and day 100 to
// day 467 is refused.
Result<DayRange> body_days(const Json& body) {
    auto begin = TAVRIN_TRY(required_string(body, "begin", 10));
    auto end = TAVRIN_TRY(required_string(body, "end", 10));
    auto from = parse_day(begin);
    if (!from) return unprocessable("begin must be a date written YYYY-MM-DD");
    auto to = parse_day(end);
    if (!to) return unprocessable("end must be a date written YYYY-MM-DD");
    if (*from > *to) return unprocessable("begin must not be after end");
    if (*to - *from > 366) return unprocessable("a date range covers at most 366 days");
    return DayRange{*from, *to};
}

// Spend of every account billed in `currency` over the days; accounts in other currencies are not
// added in, since their amounts cannot be summed with these.
Result<Json> product_spend(RequestContext& ctx, const DayRange& days, const std::string& currency) {
    // Each account billed in `currency` gets a row with its own spend, and that spend is also
    // added into the grand total. An account with no campaign totals still gets a row, holding the
    // spend of an empty MetricTotals. The currency match is exact, so "usd" matches none of the
    // accounts billed in USD.
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    MetricTotals total;
    Json rows = Json::array();
    for (const auto& a : accounts) {
        if (a.currency != currency) continue;
        // Each account's campaigns are summed over the chosen days with attribution window d7.
        MetricQuery q{a.id, std::nullopt, std::nullopt, days, AttributionWindow::d7};
        MetricTotals sum;
        for (const auto& [id, m] : TAVRIN_TRY(campaign_totals(*ctx.svc.db, q))) sum += m;
        total += sum;
        rows.push_back({{"accountId", a.id}, {"spend", money_amount(sum.spend)}});
    }
    return Json{{"totalSpend", money_amount(total.spend)},
                {"currency", currency},
                {"begin", day_text(days.from)},
                {"end", day_text(days.to)},
                {"accounts", std::move(rows)}};
}

// currency is optional, at most 3 characters, and defaults to USD. The range is checked before any
// account is read.
Outcome sum_product(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto days = TAVRIN_TRY(body_days(body));
    auto currency = TAVRIN_TRY(optional_string(body, "currency", 3)).value_or("USD");
    return Reply::of(TAVRIN_TRY(product_spend(ctx, days, currency)));
}

// plumparam arrives as a string of at most 1024 characters holding JSON. It is parsed with
// exceptions turned off: bad JSON yields a discarded value, which is not an object, so it ends in
// the same refusal as JSON without a string source.
Outcome indicator_detail(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto text = TAVRIN_TRY(required_string(body, "plumparam", 1024));
    Json param = Json::parse(text, nullptr, false);
    if (!param.is_object() || !param.contains("source") || !param["source"].is_string())
        return unprocessable("plumparam must be a JSON object with a source");
    const std::string source = param["source"];
    // For each account of the organisation, in position order, counts its sponsored products
    // campaigns. Putting the ad type in the ON clause keeps accounts that have none. A true
    // comparison adds 1 to each SUM. enabled and paused leave archived campaigns out. total counts
    // every such campaign, so it exceeds the three counts together when other states exist.
    if (source == "sp") {
        Json rows = Json::array();
        TAVRIN_TRY(ctx.svc.db->each(
            "SELECT a.id, a.account_name, SUM(c.state = 'enabled' AND c.status <> 'archived'), "
            "SUM(c.state = 'paused' AND c.status <> 'archived'), SUM(c.status = 'archived'), "
            "COUNT(c.id) FROM ad_accounts a LEFT JOIN ad_campaigns c ON c.account_id = a.id AND "
            "c.ad_type = ? WHERE a.org_id = ? GROUP BY a.id ORDER BY a.position",
            {static_cast<std::int64_t>(AdType::sponsored_products), ctx.user().org_id},
            [&](const Row& r) {
                rows.push_back({{"accountId", r.text(0)},
                                {"accountName", r.text(1)},
                                {"enabled", r.integer(2)},
                                {"paused", r.integer(3)},
                                {"archived", r.integer(4)},
                                {"total", r.integer(5)}});
            }));
        return Reply::of({{"source", source}, {"accounts", std::move(rows)}});
    }
    if (source == "product") {
        // Covers the last eight UTC days, today minus 7 through today, in USD. The result is
        // product_spend's object with the source added to it.
        std::int64_t today = local_day("UTC", ctx.svc.now_ms());
        auto detail = TAVRIN_TRY(product_spend(ctx, {today - 7, today}, "USD"));
        detail["source"] = source;
        return Reply::of(std::move(detail));
    }
    return unprocessable("source must be sp or product");
}

// --- reminder rules --------------------------------------------------------------------------

constexpr std::array<const char*, 5> k_days = {"1", "3", "7", "14", "30"};
// These lists hold the allowed texts of the reminder fields. choice stores whichever text matches,
// exactly as it was written.
constexpr std::array<const char*, 6> k_quotas = {"click", "cost", "acos",
                                                 "cr",    "ctr",  "impressions"};
constexpr std::array<const char*, 2> k_conditions = {"lg", "lt"};
constexpr std::array<const char*, 3> k_bases = {"last0", "last1", "last7"};

// Reads an optional string of at most 32 characters. A missing or empty value gives `fallback`.
// Any other value must equal one of `allowed`, otherwise the error lists every allowed value in
// order, for example "fcondition must be one of lg, lt".
template <std::size_t N>
Result<std::string> choice(const Json& body, const char* field,
                           const std::array<const char*, N>& allowed, const char* fallback) {
    auto value = TAVRIN_TRY(optional_string(body, field, 32));
    if (!value || value->empty()) return std::string(fallback);
    for (const char* a : allowed)
        if (*value == a) return *value;
    std::string list;
    for (std::size_t i = 0; i < N; ++i) list += std::string(i == 0 ? "" : ", ") + allowed[i];
    return unprocessable(std::string(field) + " must be one of " + list);
}

// Removes spaces, tabs, carriage returns and newlines from both ends, so "  ab \n" becomes "ab".
// Text that is only whitespace becomes empty.
std::string trimmed(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// An absent field stays absent, and a field holding only whitespace is treated as absent too. Any
// other value is kept trimmed, up to k_id_length characters.
Result<std::optional<std::string>> optional_id(const Json& body, const char* field) {
    auto value = TAVRIN_TRY(optional_string(body, field, k_id_length));
    if (!value) return value;
    auto t = trimmed(*value);
    if (t.empty()) return std::optional<std::string>();
    return std::optional<std::string>(t);
}

// A whole number written in digits, as the threshold of a reminder is kept.
Result<std::string> amount_of(const Json& body) {
    // An absent amount defaults to "100", but a present amount that is blank is refused. Only the
    // digits 0 to 9 are accepted, at most 12 of them, so there is no sign and no decimal point.
    // Leading zeros are kept as written: " 007 " is stored as "007".
    auto value = TAVRIN_TRY(optional_string(body, "amount", 16));
    if (!value) return std::string("100");
    auto t = trimmed(*value);
    if (t.empty()) return unprocessable("amount is required");
    if (t.size() > 12 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return unprocessable("amount must be a whole number, written in digits");
    return t;
}

// The column indexes follow the order of k_reminder_columns, from 0 for id through 14 for the
// campaign name. The numeric id is returned as text.
Json reminder_json(const Row& r) {
    Json out{{"id", std::to_string(r.integer(0))},
             {"profileid", r.text(1)},
             {"campaingsid", r.text(2)},
             {"days", r.text(7)},
             {"quota", r.text(8)},
             {"fcondition", r.text(9)},
             {"subtrahend", r.text(10)},
             {"amount", r.text(11)},
             {"createTime", iso8601(r.integer(12))},
             {"creatorid", r.text(13)}};
    // These four keys line up with columns 3 to 6 in order. Each key is added only when its column
    // is not NULL, and campaignName is added only when the LEFT JOIN found a campaign.
    const std::array<const char*, 4> optional = {"adgroupid", "productadsid", "keywordsid",
                                                 "targetid"};
    for (std::size_t i = 0; i < optional.size(); ++i)
        if (!r.is_null(static_cast<int>(3 + i))) out[optional[i]] = r.text(static_cast<int>(3 + i));
    if (!r.is_null(14)) out["campaignName"] = r.text(14);
    return out;
}

// The listing and the read-back after create both use this SELECT. Its trailing space lets a WHERE
// clause be appended directly.
constexpr const char* k_reminder_columns =
    "SELECT r.id, r.profile_id, r.campaign_id, r.ad_group_id, r.product_ad_id, r.keyword_id, "
    "r.target_id, r.days, r.quota, r.fcondition, r.subtrahend, r.amount, r.created_at, "
    "r.created_by, c.name FROM warning_reminders r LEFT JOIN ad_campaigns c ON c.id = "
    "r.campaign_key ";

// Every filter is optional; `search` matches any id of the rule or its campaign's name.
constexpr const char* k_reminder_filter =
    "WHERE r.org_id = ?1 AND (?2 IS NULL OR r.profile_id = ?2) AND (?3 IS NULL OR r.campaign_id "
    "= ?3) AND (?4 IS NULL OR r.ad_group_id = ?4) AND (?5 IS NULL OR r.created_by = ?5) AND (?6 "
    "IS NULL OR instr(lower(r.profile_id || ' ' || r.campaign_id || ' ' || "
    "COALESCE(r.ad_group_id, '') || ' ' || COALESCE(r.product_ad_id, '') || ' ' || "
    "COALESCE(r.keyword_id, '') || ' ' || COALESCE(r.target_id, '') || ' ' || COALESCE(c.name, "
    "'')), lower(?6)) > 0) ";

// An empty query value counts as no filter, so "?profileid=" lists every profile instead of
// matching an empty id.
std::optional<std::string> filter(const httplib::Request& req, const char* name) {
    auto v = query(req, name);
    if (v && v->empty()) return std::nullopt;
    return v;
}

// The count and the page bind the same six filter values against the same join. total therefore
// counts exactly the rows the pages walk through, including matches on the campaign name. The page
// number is derived from offset and limit: offset 40 with limit 20 reports page 3.
Outcome list_reminders(RequestContext& ctx) {
    auto page = TAVRIN_TRY(read_page(ctx.req, 20, 200));
    const std::string& org = ctx.user().org_id;
    auto profile = filter(ctx.req, "profileid");
    auto campaign = filter(ctx.req, "campaingsid");
    auto group = filter(ctx.req, "adgroupsid");
    auto creator = filter(ctx.req, "creatorid");
    auto search = filter(ctx.req, "search");
    auto total = TAVRIN_TRY(ctx.svc.db->scalar(
        "SELECT COUNT(*) FROM warning_reminders r LEFT JOIN ad_campaigns c ON c.id = "
        "r.campaign_key " +
            std::string(k_reminder_filter),
        {org, nullable(profile), nullable(campaign), nullable(group), nullable(creator),
         nullable(search)}));
    Json records = Json::array();
    // Rows are listed newest id first. ?7 and ?8 append the limit and offset after the six filter
    // values.
    TAVRIN_TRY(ctx.svc.db->each(std::string(k_reminder_columns) + k_reminder_filter +
                                    "ORDER BY r.id DESC LIMIT ?7 OFFSET ?8",
                                {org, nullable(profile), nullable(campaign), nullable(group),
                                 nullable(creator), nullable(search), page.limit, page.offset},
                                [&](const Row& r) { records.push_back(reminder_json(r)); }));
    return Reply::of({{"records", std::move(records)},
                      {"total", total},
                      {"page", page.offset / page.limit + 1},
                      {"pageSize", page.limit}});
}

// Lists the organisation's active users, sorted by display name and then by id, so that users with
// the same name keep a fixed order.
Outcome reminder_users(RequestContext& ctx) {
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id, display_name, email FROM users WHERE org_id = ? AND status = 'active' ORDER BY "
        "display_name, id",
        {ctx.user().org_id}, [&](const Row& r) {
            out.push_back({{"id", r.text(0)}, {"name", r.text(1)}, {"email", r.text(2)}});
        }));
    return Reply::of(std::move(out));
}

// Every body field is checked before any lookup, so a bad field is reported without touching the
// database. profileid and campaingsid are trimmed and required. The enumerated fields fall back to
// their defaults, and amount falls back to "100".
Outcome create_reminder(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto profile =
        trimmed(TAVRIN_TRY(optional_string(body, "profileid", k_id_length)).value_or(""));
    auto campaign =
        trimmed(TAVRIN_TRY(optional_string(body, "campaingsid", k_id_length)).value_or(""));
    if (profile.empty()) return unprocessable("profileid is required");
    if (campaign.empty()) return unprocessable("campaingsid is required");
    auto group = TAVRIN_TRY(optional_id(body, "adgroupid"));
    auto product_ad = TAVRIN_TRY(optional_id(body, "productadsid"));
    auto keyword = TAVRIN_TRY(optional_id(body, "keywordsid"));
    auto target = TAVRIN_TRY(optional_id(body, "targetid"));
    auto days = TAVRIN_TRY(choice(body, "days", k_days, "1"));
    auto quota = TAVRIN_TRY(choice(body, "quota", k_quotas, "cost"));
    auto condition = TAVRIN_TRY(choice(body, "fcondition", k_conditions, "lg"));
    auto basis = TAVRIN_TRY(choice(body, "subtrahend", k_bases, "last0"));
    auto amount = TAVRIN_TRY(amount_of(body));

    // The rule must watch a campaign of the profile it names.
    auto account = TAVRIN_TRY(profile_account(ctx, profile));
    // The campaign text must parse as a public campaign id, and that campaign must belong to the
    // profile's account. An unparsable id, an unknown campaign and a campaign of another account
    // all get the same message.
    auto campaign_id = parse_public_id(EntityKind::campaign, campaign);
    auto owner = campaign_id ? TAVRIN_TRY(ctx.svc.db->first<std::string>(
                                   "SELECT account_id FROM ad_campaigns WHERE id = ?",
                                   {*campaign_id}, [](const Row& r) { return r.text(0); }))
                             : std::nullopt;
    if (!owner || *owner != account.id)
        return unprocessable("profile " + profile + " has no campaign " + campaign);

    // The campaign is kept both as the text given and as its parsed key. The listing joins on
    // campaign_key to find the campaign's name. created_by and org_id come from the signed-in
    // user.
    auto id = TAVRIN_TRY(ctx.svc.db->scalar(
        "INSERT INTO warning_reminders (org_id, created_by, profile_id, campaign_id, campaign_key, "
        "ad_group_id, product_ad_id, keyword_id, target_id, days, quota, fcondition, subtrahend, "
        "amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        {ctx.user().org_id, ctx.user().user_id, profile, campaign, *campaign_id, nullable(group),
         nullable(product_ad), nullable(keyword), nullable(target), days, quota, condition, basis,
         amount, ctx.svc.now_ms()}));
    // Reading the new row back through k_reminder_columns gives the 201 body the same shape as a
    // listed record.
    auto created = TAVRIN_TRY(ctx.svc.db->first<Json>(
        std::string(k_reminder_columns) + "WHERE r.id = ?", {id}, reminder_json));
    if (!created) return internal_error("the reminder rule was not kept");
    return Reply::of(std::move(*created), 201);
}

// The id must be 1 to 18 digits, so std::stoll cannot overflow. Any other text is answered as not
// found. The DELETE also matches org_id, so a rule of another organisation is not found either.
Outcome delete_reminder(RequestContext& ctx) {
    const std::string text = ctx.param(1);
    bool digits =
        !text.empty() && text.size() < 19 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return not_found("no reminder rule " + text);
    auto removed =
        TAVRIN_TRY(ctx.svc.db->execute("DELETE FROM warning_reminders WHERE id = ? AND org_id = ?",
                                       {std::stoll(text), ctx.user().org_id}));
    if (removed == 0) return not_found("no reminder rule " + text);
    return Reply::no_content();
}

// --- keyword and product warnings ------------------------------------------------------------

Result<std::vector<WarningRow>> warnings_of(RequestContext& ctx, WarningDimension d,
                                            WarningBasis b) {
    // Each call loads the subjects and the organisation's thresholds for this dimension and basis,
    // then searches as of the current time. Nothing is cached, so each detail page recomputes the
    // whole list.
    auto of = TAVRIN_TRY(subjects(ctx));
    auto limits = TAVRIN_TRY(load_thresholds(*ctx.svc.db, ctx.user().org_id, d, b));
    return find_warnings(*ctx.svc.db, of, d, b, limits, ctx.svc.now_ms());
}

// row.kind indexes both counts and k_warning_kinds. Every kind name appears in the reply, with 0
// when no row has that kind.
Outcome warning_summary(RequestContext& ctx, WarningDimension d) {
    auto basis = TAVRIN_TRY(basis_param(ctx.req));
    auto rows = TAVRIN_TRY(warnings_of(ctx, d, basis));
    Json out{{"recordType", dimension_name(d)}, {"ftype", basis_name(basis)}};
    std::array<std::int64_t, k_warning_kinds.size()> counts{};
    for (const auto& row : rows) ++counts[row.kind];
    for (std::size_t i = 0; i < counts.size(); ++i) out[k_warning_kinds[i]] = counts[i];
    return Reply::of(std::move(out));
}

// Keyword rows carry their text as keyword. Product rows carry it as asin, plus sku only when the
// row has one. The stored campaign id is turned into its public form.
Json warning_json(const WarningRow& row, WarningDimension d) {
    Json out{{"id", std::to_string(row.record_id)},
             {"profileid", row.profile_id},
             {"campaingsid", public_id(EntityKind::campaign, row.campaign_id)},
             {"campaignName", row.campaign_name},
             {"downtype", k_warning_kinds[row.kind]},
             {"current", row.current},
             {"previous", row.previous},
             {"delta", row.delta}};
    if (d == WarningDimension::keyword) {
        out["keyword"] = row.text;
    } else {
        out["asin"] = row.text;
        if (row.sku) out["sku"] = *row.sku;
    }
    return out;
}

// The first path segment is the basis and the second is the warning kind: an unknown basis is
// refused and an unknown kind is not found. The body may be empty. page runs from 1 to 100000 with
// default 1, and pageSize from 1 to 200 with default 50.
Outcome warning_detail(RequestContext& ctx, WarningDimension d) {
    auto basis = parse_basis(ctx.param(1));
    if (!basis) return unprocessable("the basis must be yesterday, sequent or co");
    auto kind = warning_kind_index(ctx.param(2));
    if (!kind) return not_found("no warning kind " + ctx.param(2));
    Json body = ctx.req.body.empty() ? Json::object() : TAVRIN_TRY(parse_json_object(ctx.req));
    auto page = TAVRIN_TRY(optional_integer(body, "page", 1, 100000)).value_or(1);
    auto size = TAVRIN_TRY(optional_integer(body, "pageSize", 1, 200)).value_or(50);
    auto rows = TAVRIN_TRY(warnings_of(ctx, d, *basis));
    Json records = Json::array();
    std::int64_t total = 0;
    for (const auto& row : rows) {
        if (row.kind != *kind) continue;
        // A row of this kind is kept when its position among such rows falls in [(page-1)*size,
        // page*size). For example, page 2 of size 50 keeps positions 50 to 99. total still counts
        // every row of the kind.
        if (total >= (page - 1) * size && total < page * size)
            records.push_back(warning_json(row, d));
        ++total;
    }
    return Reply::of({{"records", std::move(records)}, {"total", total}});
}

// --- thresholds ------------------------------------------------------------------------------

Json thresholds_json(WarningDimension d, WarningBasis b, const WarningThresholds& values) {
    // Writes one key per warning kind, from the value at the same index.
    Json out{{"recordType", dimension_name(d)}, {"ftype", basis_name(b)}};
    for (std::size_t i = 0; i < values.size(); ++i) out[k_warning_kinds[i]] = values[i];
    return out;
}

// Unlike post_thresholds, this falls back to keyword and yesterday when the query leaves them out.
Outcome get_thresholds(RequestContext& ctx) {
    auto d = TAVRIN_TRY(dimension_param(ctx.req));
    auto b = TAVRIN_TRY(basis_param(ctx.req));
    auto values = TAVRIN_TRY(load_thresholds(*ctx.svc.db, ctx.user().org_id, d, b));
    return Reply::of(thresholds_json(d, b, values));
}

// A threshold given as a number or numeric text; an empty value is refused rather than read as 0,
// which would warn about every row.
Result<double> threshold_field(const Json& body, const char* field, double max) {
    // The field must be present, non-null and not blank text.
    auto it = body.find(field);
    if (it == body.end() || it->is_null() || (it->is_string() && trimmed(*it).empty()))
        return unprocessable(std::string(field) + " is required");
    double value = 0;
    if (it->is_number()) {
        value = it->get<double>();
    } else if (it->is_string()) {
        std::string text = trimmed(*it);
        std::size_t used = 0;
        try {
            // std::stod reports how many characters it read. Trailing text is therefore refused:
            // in "0.5x" it reads 3 of 4. Text that has no number or is out of range throws, and
            // used is reset to 0 so that text is refused as well.
            value = std::stod(text, &used);
        } catch (...) {
            used = 0;
        }
        if (used != text.size()) return unprocessable(std::string(field) + " must be a number");
    } else {
        return unprocessable(std::string(field) + " must be a number");
    }
    // std::stod also accepts "inf" and "nan", so isfinite is checked here. The message names 1 or
    // 1000000000, depending on which cap applied.
    if (!std::isfinite(value) || value < 0 || value > max) {
        return unprocessable(std::string(field) + " must be between 0 and " +
                             (max == 1 ? std::string("1") : std::string("1000000000")));
    }
    return value;
}

// Here recordType and ftype are both required, with no defaults. Every warning kind must be given:
// the first four are capped at 1 and the rest at k_max_absolute. Nothing is saved unless every
// field passes, and the reply echoes the saved values.
Outcome post_thresholds(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto d = parse_dimension(TAVRIN_TRY(required_string(body, "recordType", 16)));
    if (!d) return unprocessable("recordType must be keyword or product");
    auto b = parse_basis(TAVRIN_TRY(required_string(body, "ftype", 16)));
    if (!b) return unprocessable("ftype must be yesterday, sequent or co");
    WarningThresholds values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] =
            TAVRIN_TRY(threshold_field(body, k_warning_kinds[i], i < 4 ? 1 : k_max_absolute));
    }
    TAVRIN_TRY(save_thresholds(*ctx.svc.db, ctx.user().org_id, *d, *b, values, ctx.svc.now_ms()));
    return Reply::of(thresholds_json(*d, *b, values));
}

// --- top performers --------------------------------------------------------------------------

std::string_view type_code(AdType t) {
    // Names each known type. Any other stored value falls through to "SP".
    switch (t) {
        case AdType::sponsored_products:
            return "SP";
        case AdType::sponsored_brands:
            return "SB";
        case AdType::sponsored_display:
            return "SD";
    }
    return "SP";
}

// Works on the account of one profile when profileid is given, otherwise on every scoped account.
// Each account's days come from basis_days with its own local today. Campaigns with neither sales
// nor spend are dropped. The rest are sorted by sales, highest first, with the lower id winning a
// tie, and then cut to five.
Outcome top_performers(RequestContext& ctx) {
    auto basis = TAVRIN_TRY(basis_param(ctx.req));
    auto profile = filter(ctx.req, "profileid");
    std::vector<AccountRef> accounts;
    if (profile) {
        accounts.push_back(TAVRIN_TRY(profile_account(ctx, *profile)));
    } else {
        accounts = TAVRIN_TRY(scoped_accounts(ctx));
    }
    struct Entry {
        std::int64_t id;
        MetricTotals m;
    };
    std::vector<Entry> entries;
    for (const auto& a : accounts) {
        auto days = basis_days(basis, local_day(a.timezone, ctx.svc.now_ms()));
        MetricQuery q{a.id, std::nullopt, std::nullopt, days.current, AttributionWindow::d7};
        for (const auto& [id, m] : TAVRIN_TRY(campaign_totals(*ctx.svc.db, q)))
            if (m.sales > 0 || m.spend > 0) entries.push_back({id, m});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.m.sales != b.m.sales) return a.m.sales > b.m.sales;
        return a.id < b.id;
    });
    if (entries.size() > k_top_count) entries.resize(k_top_count);
    Json out = Json::array();
    for (const auto& e : entries) {
        using NameAndType = std::pair<std::string, std::int64_t>;
        // A campaign missing from ad_campaigns is skipped, so fewer than five entries can be
        // returned.
        auto found = TAVRIN_TRY(ctx.svc.db->first<NameAndType>(
            "SELECT name, ad_type FROM ad_campaigns WHERE id = ?", {e.id}, [](const Row& r) {
                return NameAndType{r.text(0), r.integer(1)};
            }));
        if (!found) continue;
        // acos is spend divided by sales, rounded to four decimals, and null when there are no
        // sales. For example, spend 25 and sales 80 give 0.3125.
        Json acos = e.m.sales > 0 ? Json(std::round(static_cast<double>(e.m.spend) /
                                                    static_cast<double>(e.m.sales) * 10000) /
                                         10000)
                                  : Json(nullptr);
        // spend and cost carry the same amount.
        out.push_back({{"campaignId", public_id(EntityKind::campaign, e.id)},
                       {"name", found->first},
                       {"type", type_code(static_cast<AdType>(found->second))},
                       {"spend", money_amount(e.m.spend)},
                       {"cost", money_amount(e.m.spend)},
                       {"sales", money_amount(e.m.sales)},
                       {"acos", acos},
                       {"clicks", e.m.clicks},
                       {"orders", e.m.orders}});
    }
    return Reply::of(std::move(out));
}

// --- one SKU's series ------------------------------------------------------------------------

struct SkuSeries {
    std::string sku;
    DayRange days;
    std::vector<std::pair<std::int64_t, MetricTotals>> by_day;  // every day of `days`
    // Set when split_totals returned any row for the SKU, including rows that have no day.
    bool any = false;
};

// sellerid, sku and marketplaceid are all required. The first account by position whose shop has
// that seller in that marketplace is used, after passing owned_account. Rows without a day still
// set any but go into no day. Afterwards every day of the window is filled, and a day with no data
// gets empty totals through map operator[].
Result<SkuSeries> sku_series(RequestContext& ctx) {
    auto seller = filter(ctx.req, "sellerid");
    auto sku = filter(ctx.req, "sku");
    auto market = filter(ctx.req, "marketplaceid");
    if (!seller) return unprocessable("sellerid is required");
    if (!sku) return unprocessable("sku is required");
    if (!market) return unprocessable("marketplaceid is required");
    auto account = TAVRIN_TRY(ctx.svc.db->first<std::string>(
        "SELECT a.id FROM ad_accounts a JOIN shops s ON s.id = a.shop_id WHERE a.org_id = ? AND "
        "s.seller_id = ? AND a.marketplace_id = ? ORDER BY a.position",
        {ctx.user().org_id, *seller, *market}, [](const Row& r) { return r.text(0); }));
    if (!account)
        return not_found("no ad account of seller " + *seller + " in marketplace " + *market);
    auto ref = TAVRIN_TRY(owned_account(ctx, *account));
    std::int64_t today = local_day(ref.timezone, ctx.svc.now_ms());
    SkuSeries out{*sku, {today - k_series_days, today - 1}, {}, false};
    MetricQuery q{ref.id, std::nullopt, std::nullopt, out.days, AttributionWindow::d7};
    std::map<std::int64_t, MetricTotals> days;
    for (const auto& row : TAVRIN_TRY(split_totals(*ctx.svc.db, q, ReportSplit::product, true,
                                                   ProductFilter{std::nullopt, *sku}))) {
        if (row.day) days[*row.day] += row.metrics;
        out.any = true;
    }
    for (std::int64_t d = out.days.from; d <= out.days.to; ++d) out.by_day.emplace_back(d, days[d]);
    return out;
}

// When no row exists at all the reply is an empty array; otherwise all 30 days are listed. cpc is
// spend per click rounded to cents, and null without clicks. For example, 12.50 over 40 clicks is
// 0.3125, which becomes 0.31.
Outcome cpc_data(RequestContext& ctx) {
    auto series = TAVRIN_TRY(sku_series(ctx));
    Json out = Json::array();
    if (!series.any) return Reply::of(std::move(out));
    for (const auto& [day, m] : series.by_day) {
        Json cpc = m.clicks > 0 ? Json(std::round(money_from_micros(m.spend) /
                                                  static_cast<double>(m.clicks) * 100) /
                                       100)
                                : Json(nullptr);
        out.push_back({{"date", day_text(day)},
                       {"cpc", cpc},
                       {"clicks", m.clicks},
                       {"spend", money_amount(m.spend)}});
    }
    return Reply::of(std::move(out));
}

// Orders reach a product without ads too: a small, fixed number of organic orders per SKU and day
// is added to the advertised ones, each at the SKU's average advertised price.
Outcome sale_orders(RequestContext& ctx) {
    auto series = TAVRIN_TRY(sku_series(ctx));
    Json out = Json::array();
    if (!series.any) return Reply::of(std::move(out));
    // seed lies between 0 and 96. organic = (seed + day) % 4, which gives 0 to 3 and repeats every
    // four days: with seed 10, day 1001 gets 3 and day 1002 gets 0.
    std::int64_t seed = static_cast<std::int64_t>(std::hash<std::string>{}(series.sku) % 97);
    MetricTotals all;
    for (const auto& [day, m] : series.by_day) all += m;
    // price is ad sales per ad order over the whole window, with 20.0 when there are no orders.
    // For example, 600.00 over 30 orders gives 20.00.
    double price =
        all.orders > 0 ? money_from_micros(all.sales) / static_cast<double>(all.orders) : 20.0;
    for (const auto& [day, m] : series.by_day) {
        std::int64_t organic = (seed + day) % 4;
        // Total sales are ad sales plus organic orders times price, rounded to cents. orderCount
        // likewise adds organic to the ad orders.
        double sales = money_from_micros(m.sales) + static_cast<double>(organic) * price;
        out.push_back({{"date", day_text(day)},
                       {"orderCount", m.orders + organic},
                       {"adOrders", m.orders},
                       {"sales", std::round(sales * 100) / 100},
                       {"adSales", money_amount(m.sales)}});
    }
    return Reply::of(std::move(out));
}

}  // namespace

// Every route needs a signed-in user. The path segments that k_segment adds are read back through
// ctx.param(1) and ctx.param(2). /date serves both reading thresholds (GET) and saving them
// (POST).
void register_warning_routes(Router& r) {
    const std::string base = "/ads/warnings";
    r.get(base + "/group", Access::signed_in, account_groups, k_read);
    r.get(base + "/sum-enabled-by-type", Access::signed_in, enabled_by_type, k_read);
    r.post(base + "/sum-by-type", Access::signed_in, sum_by_type, k_read);
    r.post(base + "/sum-product", Access::signed_in, sum_product, k_read);
    r.post(base + "/indicator-detail/view", Access::signed_in, indicator_detail, k_read);
    r.get(base + "/remind-list", Access::signed_in, list_reminders, k_read);
    r.get(base + "/remind-users", Access::signed_in, reminder_users, k_read);
    r.post(base + "/remind", Access::signed_in, create_reminder, k_manage);
    r.del(base + "/remind/" + k_segment, Access::signed_in, delete_reminder, k_manage);
    r.get(
        base + "/keyword-warning", Access::signed_in,
        [](RequestContext& c) { return warning_summary(c, WarningDimension::keyword); }, k_read);
    r.get(
        base + "/product-warning", Access::signed_in,
        [](RequestContext& c) { return warning_summary(c, WarningDimension::product); }, k_read);
    r.post(
        base + "/keyword-warning/detail/" + k_segment + "/" + k_segment, Access::signed_in,
        [](RequestContext& c) { return warning_detail(c, WarningDimension::keyword); }, k_read);
    r.post(
        base + "/product-warning/detail/" + k_segment + "/" + k_segment, Access::signed_in,
        [](RequestContext& c) { return warning_detail(c, WarningDimension::product); }, k_read);
    r.get(base + "/top5", Access::signed_in, top_performers, k_read);
    r.get(base + "/cpc-data", Access::signed_in, cpc_data, k_read);
    r.get(base + "/saleorder", Access::signed_in, sale_orders, k_read);
    r.get(base + "/date", Access::signed_in, get_thresholds, k_read);
    r.post(base + "/date", Access::signed_in, post_thresholds, k_manage);
}

}  // namespace sandbox
