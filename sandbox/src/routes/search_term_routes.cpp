// The search-term report and the harvest of one search term into a keyword or negative keyword.
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <random>
#include <tuple>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// Builds the search-term report and harvests a search term into a keyword. The report gathers
// per-account search_term_totals, each with its own day range in that account's timezone. It
// merges rows sharing a campaign, ad group and term, sorts them by spend and keeps the top
// k_report_rows. A harvest validates the term, the match type and the destination campaign or ad
// group, and skips a live duplicate. Otherwise it inserts the keyword, records an ad_changes entry
// and returns the stored keyword through load_keyword.
constexpr std::size_t k_report_rows = 500;

Outcome search_term_report(RequestContext& ctx) {
    auto type = TAVRIN_TRY(ad_type_param(ctx.req));
    auto campaign = TAVRIN_TRY(id_param(ctx.req, "campaignId", EntityKind::campaign));
    auto window = TAVRIN_TRY(window_param(ctx.req));
    auto accounts = TAVRIN_TRY(scoped_accounts(ctx));
    struct Merged {
        std::string account;
        SearchTermTotals totals;
    };
    // Several leaves of one ad group can match the same search term: one row per group and term.
    std::vector<Merged> rows;
    // Maps a campaign, ad group and term to the position of its merged row. The first occurrence
    // keeps its account, and later occurrences only add their metrics.
    std::map<std::tuple<std::int64_t, std::int64_t, std::string>, std::size_t> index;
    for (const auto& account : accounts) {
        auto days = TAVRIN_TRY(day_range_param(ctx.req, account.timezone, ctx.svc.now_ms()));
        auto terms =
            TAVRIN_TRY(search_term_totals(*ctx.svc.db, {account.id, type, campaign, days, window}));
        for (auto& t : terms) {
            auto key = std::make_tuple(t.campaign_id, t.ad_group_id, t.term);
            auto [it, fresh] = index.emplace(key, rows.size());
            if (fresh) {
                rows.push_back({account.id, std::move(t)});
            } else {
                rows[it->second].totals.metrics += t.metrics;
            }
        }
    }
    // A stable sort keeps equal-spend rows in merge order. Truncation happens after sorting, so
    // the highest-spend rows are the ones kept.
    std::stable_sort(rows.begin(), rows.end(), [](const Merged& a, const Merged& b) {
        return a.totals.metrics.spend > b.totals.metrics.spend;
    });
    if (rows.size() > k_report_rows) rows.resize(k_report_rows);
    Json out = Json::array();
    for (const auto& r : rows) {
        Json row = metrics_json(r.totals.metrics);
        row["searchTerm"] = r.totals.term;
        row["adAccountId"] = r.account;
        row["campaignId"] = public_id(EntityKind::campaign, r.totals.campaign_id);
        row["adGroupId"] = public_id(EntityKind::ad_group, r.totals.ad_group_id);
        out.push_back(std::move(row));
    }
    return Reply::of(std::move(out));
}

struct Destination {
    std::string account;
    std::int64_t campaign = 0;
    std::optional<std::int64_t> group;
    AdType type = AdType::sponsored_products;
    std::string targeting;
};

// live_campaign resolves the campaign. An optional ad group must parse as a public ad-group id,
// belong to that campaign and not be archived. Without one, the destination is the campaign level.
Result<Destination> destination_of(RequestContext& ctx, const Json& body) {
    auto text = TAVRIN_TRY(required_string(body, "campaignId", 64));
    auto campaign = TAVRIN_TRY(live_campaign(ctx, text));
    Destination d{campaign.account, campaign.id, std::nullopt, campaign.type, campaign.targeting};
    auto group_text = TAVRIN_TRY(optional_string(body, "adGroupId", 64));
    if (group_text && !group_text->empty()) {
        auto group = parse_public_id(EntityKind::ad_group, *group_text);
        if (!group) return not_found("no ad group " + *group_text);
        auto state = TAVRIN_TRY(ctx.svc.db->first<std::string>(
            "SELECT state FROM ad_groups WHERE id = ? AND campaign_id = ?", {*group, campaign.id},
            [](const Row& r) { return r.text(0); }));
        if (!state) return not_found("no ad group " + *group_text + " in the campaign " + text);
        if (*state == "archived")
            return unprocessable("the ad group " + *group_text + " is archived");
        d.group = group;
    }
    return d;
}

// The trimmed term: 1 to 80 characters, at most 10 words, no control characters.
Result<std::string> term_of(const Json& body) {
    auto raw = TAVRIN_TRY(required_string(body, "searchTerm", 4096));
    auto first = raw.find_first_not_of(" \t");
    std::string term = first == std::string::npos
                           ? ""
                           : raw.substr(first, raw.find_last_not_of(" \t") + 1 - first);
    bool control = std::any_of(term.begin(), term.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
    if (term.empty() || term.size() > 80 || control)
        return unprocessable("searchTerm must hold 1 to 80 characters without control characters");
    std::size_t words = 0;
    for (std::size_t i = 0; i < term.size(); ++i)
        words += term[i] != ' ' && (i == 0 || term[i - 1] == ' ') ? 1 : 0;
    if (words > 10) return unprocessable("searchTerm has at most 10 words");
    return term;
}

// The stored match type of a harvest's match type.
Result<std::string> stored_match(const std::string& match, bool negative) {
    if (negative) {
        if (match == "negativeExact") return std::string("exact_negative");
        if (match == "negativePhrase") return std::string("phrase_negative");
        return unprocessable("matchType must be negativeExact or negativePhrase for a negative");
    }
    if (match == "exact" || match == "phrase" || match == "broad") return match;
    return unprocessable("matchType must be exact, phrase or broad");
}

// The mutex guards the shared generator across requests. The result lies from 800000000000000 up
// to, but not including, 900000000000000, so it always has 15 digits.
std::string amazon_keyword_id() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    return std::to_string(800'000'000'000'000 + random() % 100'000'000'000'000);
}

Outcome harvest(RequestContext& ctx) {
    App& a = ctx.svc;
    const Principal& who = ctx.user();
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto term = TAVRIN_TRY(term_of(body));
    auto negative = TAVRIN_TRY(optional_bool(body, "asNegative"));
    bool as_negative = negative.value_or(false);
    auto match_text = TAVRIN_TRY(required_string(body, "matchType", 32));
    auto match = TAVRIN_TRY(stored_match(match_text, as_negative));
    auto dest = TAVRIN_TRY(destination_of(ctx, body));
    // campaignType is optional and only checked against the destination; it never selects the
    // campaign.
    if (auto type_text = TAVRIN_TRY(optional_string(body, "campaignType", 32))) {
        auto type = parse_ad_type(*type_text);
        if (!type) return unprocessable("campaignType must be an ad type");
        if (*type != dest.type)
            return unprocessable("campaignType does not match the destination campaign");
    }
    if (dest.type == AdType::sponsored_display)
        return unprocessable("Sponsored Display campaigns have no keywords");
    // Automatic targeting blocks only positive keywords; negatives are still accepted for such
    // campaigns.
    if (!as_negative && dest.targeting == "auto")
        return unprocessable("automatically targeted campaigns take no keywords");
    if (!as_negative && !dest.group) return unprocessable("adGroupId is required for a keyword");
    std::optional<std::int64_t> bid;
    if (body.contains("bid") && !body["bid"].is_null()) {
        if (as_negative) return unprocessable("negative keywords carry no bid");
        bid = TAVRIN_TRY(money_field(body["bid"], "bid", 20'000, 1000 * k_micros));
    }

    // One live keyword per text and match type in an ad group (or at campaign level).
    auto twins = TAVRIN_TRY(a.db->scalar(
        "SELECT COUNT(*) FROM ad_keywords WHERE campaign_id = ?1 AND ad_group_id IS ?2 AND "
        "keyword_text = ?3 COLLATE NOCASE AND match_type = ?4 AND state <> 'archived'",
        {dest.campaign, nullable(dest.group), term, match}));
    // A duplicate is not an error: the reply is 200 with harvested false, and nothing is written.
    if (twins > 0) return Reply::of(Json{{"harvested", false}, {"searchTerm", term}});

    std::string level = dest.group ? "adGroup" : "campaign";
    std::int64_t now = a.now_ms();
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_keywords (account_id, campaign_id, ad_group_id, keyword_text, match_type, "
        "bid_micros, state, is_negative, level, amazon_keyword_id, updated_at) VALUES (?, ?, ?, "
        "?, ?, ?, 'enabled', ?, ?, ?, ?)",
        {dest.account, dest.campaign, nullable(dest.group), term, match, nullable(bid),
         std::int64_t{as_negative ? 1 : 0}, level, amazon_keyword_id(), now}));
    // Read right after the insert, so it gives the new keyword's row id, which the change entry
    // and load_keyword both use.
    auto id = TAVRIN_TRY(a.db->scalar("SELECT last_insert_rowid()"));
    Json after{{"keywordText", term},
               {"matchType", match},
               {"isNegative", as_negative},
               {"level", level},
               {"campaignId", public_id(EntityKind::campaign, dest.campaign)}};
    if (dest.group) after["adGroupId"] = public_id(EntityKind::ad_group, *dest.group);
    if (bid) after["bid"] = money_from_micros(*bid);
    // The change entry has an empty before state and the new keyword as after, and it is recorded
    // as already succeeded and confirmed by the platform.
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, action, "
        "before, after, source, outcome, platform_confirmed) VALUES (?, ?, ?, ?, ?, ?, "
        "'searchTermHarvest', '{}', ?, 'api', 'succeeded', 1)",
        {now, who.org_id, who.user_id, dest.account,
         std::string(entity_family(EntityKind::keyword)), public_id(EntityKind::keyword, id),
         after.dump()}));
    auto record = TAVRIN_TRY(load_keyword(a, who, id));
    return Reply::of(Json{{"harvested", true}, {"searchTerm", term}, {"keyword", record}}, 201);
}

}  // namespace

// The report accepts a read or manage campaign scope; a harvest requires the manage scope.
void register_search_term_routes(Router& r) {
    r.get("/ads/reports/search-terms", Access::signed_in, search_term_report,
          Scopes{"ads:campaign:read", "ads:campaign:manage"});
    r.post("/ads/keywords/search-term-harvest", Access::signed_in, harvest,
           Scopes{"ads:campaign:manage"});
}

}  // namespace sandbox
