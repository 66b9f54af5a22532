// Creation of child records (ad groups, keywords, product targets, product ads) and the recovery
// of creations whose answer was lost. Every creation with a request key leaves one attempt; a
// repeated key never makes a second record. `checkOnly` reports what became of a key, and
// `reconcilePlatformId` binds it to an Amazon entity that matches the request.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"

namespace sandbox {
namespace {

// Page size of the attempts list; the query asks for one more row than this to learn whether
// another page exists.
constexpr std::int64_t k_attempt_page = 20;
// Page size of the candidate search, counted in matching targets.
constexpr std::int64_t k_candidate_page = 10;

// Ties an entity kind to its route segment, table and platform-id column; reconcile_attempt pastes
// table and amazon_column into SQL text, so they must stay these fixed constants.
struct Family {
    EntityKind kind;
    const char* name;  // path segment and platform-script family
    const char* table;
    const char* amazon_column;
};

constexpr Family k_groups{EntityKind::ad_group, "ad-groups", "ad_groups", "amazon_ad_group_id"};
constexpr Family k_keywords{EntityKind::keyword, "keywords", "ad_keywords", "amazon_keyword_id"};
constexpr Family k_targets{EntityKind::product_target, "product-targets", "ad_product_targets",
                           "amazon_target_id"};
constexpr Family k_ads{EntityKind::product_ad, "product-ads", "ad_product_ads", "amazon_ad_id"};

// Any kind other than the first three, product_ad included, is loaded as a product ad.
Result<Json> load_record(App& a, const Principal& who, const Family& f, std::int64_t id) {
    switch (f.kind) {
        case EntityKind::ad_group:
            return load_ad_group(a, who, id);
        case EntityKind::keyword:
            return load_keyword(a, who, id);
        case EntityKind::product_target:
            return load_product_target(a, who, id);
        default:
            return load_product_ad(a, who, id);
    }
}

// The resolved owner of a new record; group_id stays empty for ad groups themselves and for
// campaign-level keywords and targets.
struct Parent {
    std::string account_id;
    std::int64_t campaign_id = 0;
    std::optional<std::int64_t> group_id;
    AdType type = AdType::sponsored_products;
};

// What a creation makes: the columns of the new record and the public fields a record must share
// to count as this request's result.
struct Draft {
    Parent parent;
    // The fields matches compares against a record; the attempt row stores them as its identity.
    Json identity = Json::object();
    // New records default to enabled; state_field may replace this with paused.
    std::string state = "enabled";
    std::optional<std::int64_t> bid;
    bool negative = false;
    // Stays adGroup unless leaf_parent reads campaign.
    std::string level = "adGroup";
    std::string text;   // name, keyword text, target value or ASIN
    std::string extra;  // match type, target kind or SKU
};

// live_campaign resolves the public id and supplies the account, id and type; any checks it makes
// are its own.
Result<Parent> campaign_parent(RequestContext& ctx, const Json& body) {
    auto text = TAVRIN_TRY(required_string(body, "campaignId", 64));
    auto campaign = TAVRIN_TRY(live_campaign(ctx, text));
    return Parent{campaign.account, campaign.id, std::nullopt, campaign.type};
}

Result<Parent> group_parent(RequestContext& ctx, const Json& body) {
    auto text = TAVRIN_TRY(required_string(body, "adGroupId", 64));
    auto id = parse_public_id(EntityKind::ad_group, text);
    if (!id) return not_found("no ad group " + text);
    struct Found {
        std::string account;
        std::int64_t campaign;
        std::int64_t type;
        std::string group_state;
        std::string campaign_state;
    };
    // Joining ad_accounts limits the lookup to the caller's org, so another org's group gets the
    // same 404 as a missing one.
    auto found = TAVRIN_TRY(ctx.svc.db->first<Found>(
        "SELECT g.account_id, g.campaign_id, c.ad_type, g.state, c.status FROM ad_groups g JOIN "
        "ad_campaigns c ON c.id = g.campaign_id JOIN ad_accounts a ON a.id = g.account_id WHERE "
        "g.id = ? AND a.org_id = ?",
        {*id, ctx.user().org_id}, [](const Row& r) {
            return Found{r.text(0), r.integer(1), r.integer(2), r.text(3), r.text(4)};
        }));
    if (!found) return not_found("no ad group " + text);
    // A group whose own state is archived, or whose campaign's status is archived, takes no new
    // children and answers 422.
    if (found->group_state == "archived" || found->campaign_state == "archived")
        return unprocessable("the ad group " + text + " is archived");
    return Parent{found->account, found->campaign, *id, static_cast<AdType>(found->type)};
}

// Trimmed text of 1 to `max` characters without control characters.
Result<std::string> clean_text(const Json& body, const char* field, std::size_t max) {
    // Up to 4096 characters are taken before trimming, so padding around a short value does not
    // trip the tighter max checked below.
    auto raw = TAVRIN_TRY(required_string(body, field, 4096));
    // Only spaces and tabs are trimmed from the ends: "  Shoes \t" becomes "Shoes", while a
    // newline stays and fails the control check.
    auto first = raw.find_first_not_of(" \t");
    std::string text = first == std::string::npos
                           ? ""
                           : raw.substr(first, raw.find_last_not_of(" \t") + 1 - first);
    bool control = std::any_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
    // max is compared with the byte length, so a multi-byte character counts as more than one.
    if (text.empty() || text.size() > max || control) {
        return unprocessable(std::string(field) + " must hold 1 to " + std::to_string(max) +
                             " characters without control characters");
    }
    return text;
}

bool all_digits(const std::string& s, std::size_t min, std::size_t max) {
    // Only ASCII digits count and both bounds are inclusive; with a min of 1 an empty string
    // fails.
    return s.size() >= min && s.size() <= max &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<std::string> state_field(const Json& body) {
    auto state = TAVRIN_TRY(optional_string(body, "state", 16));
    // An absent state means enabled; archived cannot be asked for at creation.
    if (!state) return std::string("enabled");
    if (*state != "enabled" && *state != "paused")
        return unprocessable("state must be enabled or paused");
    return *state;
}

Result<std::optional<std::int64_t>> bid_field(const Json& body, const char* field) {
    // An absent or null field means no bid; otherwise money_field checks it against the bounds
    // passed here.
    if (!body.contains(field) || body[field].is_null()) return std::optional<std::int64_t>();
    auto bid = TAVRIN_TRY(money_field(body[field], field, 20'000, 1000 * k_micros));
    return std::optional<std::int64_t>(bid);
}

Result<void> same_type(const Json& body, const Parent& parent) {
    // The client must restate campaignType and it must equal the parent campaign's type, so a
    // request sent with the wrong ad type is refused.
    auto type_text = TAVRIN_TRY(required_string(body, "campaignType", 32));
    auto type = parse_ad_type(type_text);
    if (!type) return unprocessable("campaignType must be an ad type");
    if (*type != parent.type)
        return unprocessable("campaignType does not match the parent campaign");
    return success();
}

// The negative flag and level of a keyword or target; campaign-level records hang off a campaign.
Result<Parent> leaf_parent(RequestContext& ctx, const Json& body, Draft& d) {
    // Fills d.negative and d.level as it goes, then returns the parent the level calls for: the
    // campaign at campaign level, the ad group otherwise.
    auto negative = TAVRIN_TRY(optional_bool(body, "isNegative"));
    d.negative = negative.value_or(false);
    auto level = TAVRIN_TRY(optional_string(body, "level", 16));
    if (level && *level != "campaign" && *level != "adGroup")
        return unprocessable("level must be campaign or adGroup");
    d.level = level.value_or("adGroup");
    // Example: level campaign with isNegative absent or false is refused with 422.
    if (d.level == "campaign" && !d.negative)
        return unprocessable("only negatives are made at campaign level");
    return d.level == "campaign" ? campaign_parent(ctx, body) : group_parent(ctx, body);
}

Result<Draft> group_draft(RequestContext& ctx, const Json& body) {
    Draft d;
    d.parent = TAVRIN_TRY(campaign_parent(ctx, body));
    TAVRIN_TRY(same_type(body, d.parent));
    d.text = TAVRIN_TRY(clean_text(body, "name", 256));
    d.bid = TAVRIN_TRY(bid_field(body, "defaultBid"));
    // A default bid on a sponsored_brands group is refused; a group without one stores a null
    // default_bid_micros.
    if (d.bid && d.parent.type == AdType::sponsored_brands)
        return unprocessable("Sponsored Brands ad groups carry no default bid");
    d.state = TAVRIN_TRY(state_field(body));
    // The name is compared exactly, so a group whose name differs only in case does not count as
    // this request's result.
    d.identity = {{"campaignId", public_id(EntityKind::campaign, d.parent.campaign_id)},
                  {"name", d.text}};
    return d;
}

Result<Draft> keyword_draft(RequestContext& ctx, const Json& body) {
    Draft d;
    d.parent = TAVRIN_TRY(leaf_parent(ctx, body, d));
    TAVRIN_TRY(same_type(body, d.parent));
    if (d.parent.type == AdType::sponsored_display)
        return unprocessable("Sponsored Display campaigns have no keywords");
    d.text = TAVRIN_TRY(clean_text(body, "keywordText", 80));
    std::size_t words = 0;
    // Words are counted as starts of runs of non-spaces: "red  running shoes" has 3, and 11 is
    // refused. Tabs cannot appear inside, since clean_text rejects them as control characters.
    for (std::size_t i = 0; i < d.text.size(); ++i)
        words += d.text[i] != ' ' && (i == 0 || d.text[i - 1] == ' ') ? 1 : 0;
    if (words > 10) return unprocessable("keywordText has at most 10 words");
    d.extra = TAVRIN_TRY(required_string(body, "matchType", 32));
    // Negatives accept only the two negative match types and positives only exact, phrase or
    // broad, so mixing them is refused.
    bool known = d.negative ? d.extra == "exact_negative" || d.extra == "phrase_negative"
                            : d.extra == "exact" || d.extra == "phrase" || d.extra == "broad";
    if (!known) {
        return unprocessable(d.negative ? "matchType must be exact_negative or phrase_negative"
                                        : "matchType must be exact, phrase or broad");
    }
    d.bid = TAVRIN_TRY(bid_field(body, "bid"));
    if (d.bid && d.negative) return unprocessable("negative keywords carry no bid");
    d.state = TAVRIN_TRY(state_field(body));
    // The identity holds the text lowercased; matches lowercases the record's text and the twin
    // check in insert_record uses NOCASE, so all three ignore case alike.
    std::string lower = d.text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    d.identity = {{"keywordText", lower}, {"matchType", d.extra}, {"isNegative", d.negative}};
    return d;
}

// A refined category (`category`), an audience (`audience`) or a kind and value.
Result<void> target_value(const Json& body, Draft& d) {
    // Tried in order: a category object wins over an audience object, which wins over targetKind;
    // only the last path checks the kind against ad type and level.
    if (body.contains("category")) {
        const Json& c = body["category"];
        if (!c.is_object()) return unprocessable("category must be an object");
        auto id = TAVRIN_TRY(required_string(c, "categoryId", 20));
        // Example: "0123" is refused for its leading zero, while "123" passes.
        if (!all_digits(id, 1, 20) || id.front() == '0')
            return unprocessable("category.categoryId must be 1 to 20 digits, not starting with 0");
        d.extra = "category";
        d.text = id;
        return success();
    }
    if (body.contains("audience")) {
        const Json& a = body["audience"];
        if (!a.is_object()) return unprocessable("audience must be an object");
        auto event = TAVRIN_TRY(required_string(a, "event", 16));
        d.extra = "audience";
        if (event == "audience") {
            auto id = TAVRIN_TRY(required_string(a, "audienceId", 64));
            if (!all_digits(id, 1, 64))
                return unprocessable("audience.audienceId must be 1 to 64 digits");
            d.text = id;
        } else if (event == "views" || event == "purchases") {
            auto relation = TAVRIN_TRY(required_string(a, "relation", 32));
            auto lookback = TAVRIN_TRY(optional_integer(a, "lookback", 1, 365));
            // Example: event views, relation similar and no lookback give the text "views=similar
            // 30d".
            d.text = event + "=" + relation + " " + std::to_string(lookback.value_or(30)) + "d";
        } else {
            return unprocessable("audience.event must be views, purchases or audience");
        }
        return success();
    }
    d.extra = TAVRIN_TRY(required_string(body, "targetKind", 32));
    std::vector<std::string> kinds;
    switch (d.parent.type) {
        case AdType::sponsored_products:
            kinds = {"asin", "category", "brand"};
            break;
        case AdType::sponsored_brands:
            kinds = d.negative ? std::vector<std::string>{"asin", "brand"}
                               : std::vector<std::string>{"asin", "category", "brand", "audience"};
            break;
        case AdType::sponsored_display:
            kinds = d.negative
                        ? std::vector<std::string>{"asin", "brand"}
                        : std::vector<std::string>{"asin", "category", "contentCategorySameAs"};
            break;
    }
    // Campaign level narrows every ad type to asin and brand, whatever the list above allowed.
    if (d.level == "campaign") kinds = {"asin", "brand"};
    if (std::find(kinds.begin(), kinds.end(), d.extra) == kinds.end())
        return unprocessable("targetKind " + d.extra + " is not offered for these targets");
    auto value = TAVRIN_TRY(optional_string(body, "targetValue", 256));
    d.text = value.value_or("");
    // targetValue may be left out only for positive sponsored_products targets; every other case
    // needs it.
    bool required = d.parent.type != AdType::sponsored_products || d.negative;
    if (required && d.text.empty()) return unprocessable("targetValue is required");
    return success();
}

Result<Draft> target_draft(RequestContext& ctx, const Json& body) {
    // No state is read from the body, so targets keep the Draft default of enabled.
    Draft d;
    d.parent = TAVRIN_TRY(leaf_parent(ctx, body, d));
    TAVRIN_TRY(same_type(body, d.parent));
    TAVRIN_TRY(target_value(body, d));
    d.bid = TAVRIN_TRY(bid_field(body, "bid"));
    if (d.bid && d.negative) return unprocessable("negative targets carry no bid");
    d.identity = {{"targetKind", d.extra}, {"targetValue", d.text}, {"isNegative", d.negative}};
    return d;
}

Result<Draft> ad_draft(RequestContext& ctx, const Json& body) {
    Draft d;
    // Product ads always hang off an ad group, never directly off a campaign.
    d.parent = TAVRIN_TRY(group_parent(ctx, body));
    TAVRIN_TRY(same_type(body, d.parent));
    if (d.parent.type == AdType::sponsored_brands)
        return unprocessable("Sponsored Brands ads are made with their creatives");
    auto asin = TAVRIN_TRY(optional_string(body, "asin", 16));
    auto sku = TAVRIN_TRY(optional_string(body, "sku", 80));
    d.text = asin.value_or("");
    d.extra = sku.value_or("");
    if (d.text.empty() && d.extra.empty()) return unprocessable("asin or sku is required");
    // A given ASIN must be exactly ten characters of A to Z or 0 to 9; lowercase is refused, not
    // converted. An empty ASIN passes when a SKU is given.
    bool asin_ok = d.text.empty() ||
                   (d.text.size() == 10 && std::all_of(d.text.begin(), d.text.end(), [](char c) {
                        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                    }));
    if (!asin_ok) return unprocessable("asin must be 10 capital letters or digits");
    d.state = TAVRIN_TRY(state_field(body));
    // asin is always in the identity, possibly empty; sku only when given, so a request without a
    // SKU matches records whatever SKU they hold.
    d.identity = {{"asin", d.text}};
    if (!d.extra.empty()) d.identity["sku"] = d.extra;
    return d;
}

Result<Draft> read_draft(RequestContext& ctx, const Family& f, const Json& body) {
    Draft d;
    // Dispatch mirrors load_record: any kind beyond the first three is read as a product ad.
    switch (f.kind) {
        case EntityKind::ad_group:
            d = TAVRIN_TRY(group_draft(ctx, body));
            break;
        case EntityKind::keyword:
            d = TAVRIN_TRY(keyword_draft(ctx, body));
            break;
        case EntityKind::product_target:
            d = TAVRIN_TRY(target_draft(ctx, body));
            break;
        default:
            d = TAVRIN_TRY(ad_draft(ctx, body));
            break;
    }
    // Children other than groups also match on their parent: the ad group when there is one,
    // otherwise the campaign. Groups already carry campaignId from group_draft.
    if (d.parent.group_id && f.kind != EntityKind::ad_group)
        d.identity["adGroupId"] = public_id(EntityKind::ad_group, *d.parent.group_id);
    else if (f.kind != EntityKind::ad_group)
        d.identity["campaignId"] = public_id(EntityKind::campaign, d.parent.campaign_id);
    return d;
}

// Whether a record as its list shows it is what the request described.
bool matches(const Json& record, const Json& identity) {
    // Every identity field must exist in the record and be equal as a Json value; record fields
    // the identity does not name are ignored.
    for (const auto& [field, value] : identity.items()) {
        if (!record.contains(field)) return false;
        Json have = record[field];
        // Only keywordText is lowercased, and only on the record side, because the identity
        // already holds it lowercased.
        if (field == "keywordText" && have.is_string()) {
            std::string lower = have.get<std::string>();
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            have = lower;
        }
        if (have != value) return false;
    }
    return true;
}

// Returns a 15-digit string from 800000000000000 to 899999999999999, inside the 1 to 19 digits
// accepted as reconcilePlatformId; it is not checked against ids already stored.
std::string amazon_id() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    // The mutex serialises use of the one generator, which is seeded once from random_device.
    std::lock_guard lock(mutex);
    return std::to_string(800'000'000'000'000 + random() % 100'000'000'000'000);
}

// The new row id comes from last_insert_rowid, so it must run right after the insert on the same
// connection; create_child calls this inside a transaction with the audit row and attempt mark.
Result<std::int64_t> insert_record(App& a, const Family& f, const Draft& d) {
    std::int64_t now = a.now_ms();
    const Parent& p = d.parent;
    switch (f.kind) {
        case EntityKind::ad_group:
            TAVRIN_TRY(a.db->execute(
                "INSERT INTO ad_groups (account_id, campaign_id, name, state, default_bid_micros, "
                "amazon_ad_group_id, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {p.account_id, p.campaign_id, d.text, d.state, nullable(d.bid), amazon_id(), now}));
            break;
        case EntityKind::keyword: {
            // Amazon keeps one live keyword per text and match type in an ad group (or campaign).
            auto twins = TAVRIN_TRY(a.db->scalar(
                "SELECT COUNT(*) FROM ad_keywords WHERE campaign_id = ?1 AND ad_group_id IS ?2 AND "
                "keyword_text = ?3 COLLATE NOCASE AND match_type = ?4 AND state <> 'archived'",
                {p.campaign_id, nullable(p.group_id), d.text, d.extra}));
            // The twin count above uses "ad_group_id IS ?2", which also matches two NULLs, so
            // campaign-level keywords are compared with each other; archived keywords never block
            // a new twin, and a twin ends with 409 before any insert.
            if (twins > 0)
                return conflict("the keyword \"" + d.text + "\" (" + d.extra +
                                ") already exists there");
            TAVRIN_TRY(a.db->execute(
                "INSERT INTO ad_keywords (account_id, campaign_id, ad_group_id, keyword_text, "
                "match_type, bid_micros, state, is_negative, level, amazon_keyword_id, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {p.account_id, p.campaign_id, nullable(p.group_id), d.text, d.extra,
                 nullable(d.bid), d.state, std::int64_t{d.negative ? 1 : 0}, d.level, amazon_id(),
                 now}));
            break;
        }
        case EntityKind::product_target:
            TAVRIN_TRY(a.db->execute(
                "INSERT INTO ad_product_targets (account_id, campaign_id, ad_group_id, "
                "amazon_target_id, target_kind, target_value, bid_micros, state, is_negative, "
                "level, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {p.account_id, p.campaign_id, nullable(p.group_id), amazon_id(), d.extra, d.text,
                 nullable(d.bid), d.state, std::int64_t{d.negative ? 1 : 0}, d.level, now}));
            break;
        default:
            // An empty SKU is stored as NULL, not as empty text.
            TAVRIN_TRY(a.db->execute(
                "INSERT INTO ad_product_ads (account_id, campaign_id, ad_group_id, amazon_ad_id, "
                "asin, sku, state, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {p.account_id, p.campaign_id, nullable(p.group_id), amazon_id(), d.text,
                 d.extra.empty() ? SqlValue(nullptr) : SqlValue(d.extra), d.state, now}));
            break;
    }
    return a.db->scalar("SELECT last_insert_rowid()");
}

// One row of ad_creation_attempts; this file sets state to open, settled or rejected, and
// entity_id to the record made, when there is one.
struct Attempt {
    std::int64_t id = 0;
    std::string family;
    std::string account_id;
    Json identity;
    std::int64_t campaign_id = 0;
    std::optional<std::int64_t> group_id;
    std::string state;
    std::optional<std::int64_t> entity_id;
};

// Keys are looked up per org, so two orgs can use the same key independently; the stored identity
// is parsed without throwing.
Result<std::optional<Attempt>> find_attempt(App& a, const Principal& who, const std::string& key) {
    return a.db->first<Attempt>(
        "SELECT id, family, account_id, identity, campaign_id, ad_group_id, state, entity_id FROM "
        "ad_creation_attempts WHERE org_id = ? AND request_key = ?",
        {who.org_id, key}, [](const Row& r) {
            return Attempt{r.integer(0), r.text(1),
                           r.text(2),    Json::parse(r.text(3), nullptr, false),
                           r.integer(4), r.is_null(5) ? std::nullopt : std::optional(r.integer(5)),
                           r.text(6),    r.is_null(7) ? std::nullopt : std::optional(r.integer(7))};
        });
}

// Sets state and entity together; passing no entity clears entity_id.
Result<void> mark(App& a, const Attempt& at, const char* state,
                  std::optional<std::int64_t> entity) {
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_creation_attempts SET state = ?, entity_id = ?, updated_at = ? WHERE id = ?",
        {std::string(state), nullable(entity), a.now_ms(), at.id}));
    return success();
}

// An answer whose `status` tells the client whether the outcome of its request is settled.
Reply open_answer(int http, const std::string& message, const char* status,
                  const std::optional<std::string>& key) {
    // status rejected tells the client nothing exists from this request; unknown tells it to check
    // again later.
    Json body{{"message", message}, {"status", status}};
    if (key) body["requestKey"] = *key;
    return Reply::of(std::move(body), http);
}

// 201 for a record made now, 200 when an earlier result is handed back.
Outcome created(App& a, const Principal& who, const Family& f, std::int64_t id,
                const std::optional<std::string>& key, int http) {
    auto record = TAVRIN_TRY(load_record(a, who, f, id));
    if (key) record["requestKey"] = *key;
    return Reply::of(std::move(record), http);
}

// A rejected attempt stays rejected; one with an entity is settled if still open and its record
// returned; one without is marked rejected and answered 404. Example: an unknown_not_applied
// creation left the attempt open without an entity, so checking it rejects it.
Outcome check_attempt(App& a, const Principal& who, const Family& f, Attempt at,
                      const std::string& key) {
    if (at.state == "rejected")
        return open_answer(422, "Amazon Ads refused this request; nothing was created", "rejected",
                           key);
    if (at.entity_id) {
        if (at.state == "open") TAVRIN_TRY(mark(a, at, "settled", at.entity_id));
        return created(a, who, f, *at.entity_id, key, 200);
    }
    TAVRIN_TRY(mark(a, at, "rejected", std::nullopt));
    return open_answer(404,
                       "Amazon Ads has no record made by this request; nothing was created and it "
                       "can be created again",
                       "rejected", key);
}

Outcome reconcile_attempt(App& a, const Principal& who, const Family& f, Attempt at,
                          const std::string& key, const std::string& platform_id) {
    if (at.state == "rejected")
        return open_answer(422, "Amazon Ads refused this request; nothing was created", "rejected",
                           key);
    // The platform id is sought in the family's table within the attempt's account only.
    auto found = TAVRIN_TRY(a.db->first<std::int64_t>(
        std::string("SELECT id FROM ") + f.table + " WHERE account_id = ? AND " + f.amazon_column +
            " = ?",
        {at.account_id, platform_id}, [](const Row& r) { return r.integer(0); }));
    // An unknown platform id leaves the attempt unchanged, so the client may try another id.
    if (!found) {
        return open_answer(
            409,
            "no Amazon entity " + platform_id + " in this account; the request is still unresolved",
            "unknown", key);
    }
    // An attempt settled with a different record answers rejected; one settled with this same
    // record falls through and is answered again with 200.
    if (at.state == "settled" && at.entity_id != found) {
        return open_answer(409, "this request was already settled with another Amazon entity",
                           "rejected", key);
    }
    // Reloading through the caller's org gives the public shape the identity was built from.
    auto record = TAVRIN_TRY(load_record(a, who, f, *found));
    if (!matches(record, at.identity)) {
        return open_answer(409,
                           "the Amazon entity " + platform_id +
                               " does not match this request; the request is still unresolved",
                           "unknown", key);
    }
    // A record made by another request key is not this request's result, unless it is the one
    // this request made.
    auto claimed = TAVRIN_TRY(a.db->first<std::int64_t>(
        "SELECT id FROM ad_creation_attempts WHERE family = ? AND entity_id = ? AND id != ? AND "
        "state = 'settled'",
        {at.family, *found, at.id}, [](const Row& r) { return r.integer(0); }));
    // The claim check is per family: the same row id in another family's table is a different
    // record.
    if (claimed) {
        return open_answer(409,
                           "the Amazon entity " + platform_id +
                               " is the result of another request; the request is still unresolved",
                           "unknown", key);
    }
    // Only after every check passes is the attempt bound to the record.
    TAVRIN_TRY(mark(a, at, "settled", *found));
    record["requestKey"] = key;
    return Reply::of(std::move(record), 200);
}

// Writes the audit row for a creation: before is an empty object, after is the identity, and
// platform_confirmed is 1 only when the caller passes true.
Result<void> record_creation(App& a, const Principal& who, const Family& f, const Draft& d,
                             std::int64_t id, const std::string& outcome, bool confirmed,
                             const std::optional<std::string>& key) {
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, action, "
        "before, after, source, outcome, platform_confirmed, request_key) VALUES (?, ?, ?, ?, ?, "
        "?, 'create', '{}', ?, 'api', ?, ?, ?)",
        {a.now_ms(), who.org_id, who.user_id, d.parent.account_id,
         std::string(entity_family(f.kind)), public_id(f.kind, id), d.identity.dump(), outcome,
         std::int64_t{confirmed ? 1 : 0}, nullable(key)}));
    return success();
}

// Order matters: key and settling flags are read first, an existing attempt decides the answer
// before the body is validated, and only a fresh request builds a draft and reaches the platform.
Outcome create_child(RequestContext& ctx, const Family& f) {
    App& a = ctx.svc;
    const Principal& who = ctx.user();
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto key = TAVRIN_TRY(request_key_of(ctx.req, body));
    auto check_only = TAVRIN_TRY(optional_bool(body, "checkOnly"));
    auto platform_id = TAVRIN_TRY(optional_string(body, "reconcilePlatformId", 64));
    // Only 1 to 19 digits are accepted as a platform id.
    if (platform_id && !all_digits(*platform_id, 1, 19))
        return unprocessable("reconcilePlatformId must be 1 to 19 digits");
    bool settling = check_only.value_or(false) || platform_id.has_value();
    // Settling without a key has nothing to look up, so it is refused.
    if (settling && !key)
        return unprocessable("checkOnly and reconcilePlatformId need a requestKey");

    std::optional<Attempt> attempt;
    if (key) attempt = TAVRIN_TRY(find_attempt(a, who, *key));
    // A key already used for another family answers 409 whatever the mode.
    if (attempt && attempt->family != f.name)
        return conflict("the request key " + *key + " was already used for another request");
    if (settling) {
        // A settling request whose key has no attempt row answers rejected with 404.
        if (!attempt) {
            return open_answer(404,
                               "no creation with this request key reached Amazon Ads; nothing was "
                               "created",
                               "rejected", key);
        }
        return platform_id ? reconcile_attempt(a, who, f, *attempt, *key, *platform_id)
                           : check_attempt(a, who, f, *attempt, *key);
    }
    // A replayed key returns what its attempt holds: settled gives the record with 200, rejected
    // gives 422, and open gives 409 unknown until it is checked or reconciled.
    if (attempt) {
        if (attempt->state == "settled" && attempt->entity_id)
            return created(a, who, f, *attempt->entity_id, key, 200);
        if (attempt->state == "rejected")
            return open_answer(422, "Amazon Ads refused this request; nothing was created",
                               "rejected", key);
        return open_answer(409,
                           "a creation with this request key is unresolved; check its result "
                           "before creating again",
                           "unknown", key);
    }

    // The body is validated only for a new creation; settling and replays ignore its other fields.
    auto draft = TAVRIN_TRY(read_draft(ctx, f, body));
    Attempt at;
    if (key) {
        // The stored request drops the settling flags; list_attempts shows it as the attempt's
        // request.
        Json request = body;
        request.erase("checkOnly");
        request.erase("reconcilePlatformId");
        std::int64_t now = a.now_ms();
        // inserted is 0 when the row was ignored, which the code treats as another request already
        // holding this key.
        auto inserted = TAVRIN_TRY(a.db->execute(
            "INSERT OR IGNORE INTO ad_creation_attempts (org_id, user_id, account_id, family, "
            "request_key, request, identity, campaign_id, ad_group_id, campaign_type, state, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'open', ?, ?)",
            {who.org_id, who.user_id, draft.parent.account_id, std::string(f.name), *key,
             request.dump(), draft.identity.dump(), draft.parent.campaign_id,
             nullable(draft.parent.group_id), std::string(ad_type_name(draft.parent.type)), now,
             now}));
        // Another request with this key got there first: its outcome is the one to check.
        if (inserted == 0) {
            return open_answer(409,
                               "a request with this key is still running; check its result "
                               "before creating again",
                               "unknown", key);
        }
        // The row is read back for its id, which mark needs later.
        auto stored = TAVRIN_TRY(find_attempt(a, who, *key));
        if (!stored) return internal_error("the creation attempt was not kept");
        at = *stored;
    }

    // take consumes this family's scripted rule, if any; with no rule the creation is confirmed at
    // once.
    auto rule = a.platform.take(f.name);
    PlatformVerdict verdict = rule ? rule->verdict : PlatformVerdict::confirmed;
    // The delay runs on the real clock in 20 ms steps and ends early when the service is stopping.
    if (rule && rule->delay_ms > 0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(rule->delay_ms);
        while (!a.stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Only a rule can give failed, so rule is set here; the attempt becomes rejected and the
    // rule's status and message form the answer.
    if (verdict == PlatformVerdict::failed) {
        if (key) TAVRIN_TRY(mark(a, at, "rejected", std::nullopt));
        return open_answer(
            rule->status, rule->message.empty() ? "Amazon Ads refused the creation" : rule->message,
            "rejected", key);
    }
    // unknown_applied makes the record but leaves the attempt open with its entity;
    // unknown_not_applied makes nothing and leaves it open without one; both answer 504.
    bool unknown = verdict == PlatformVerdict::unknown_applied ||
                   verdict == PlatformVerdict::unknown_not_applied;
    std::optional<std::int64_t> id;
    if (verdict != PlatformVerdict::unknown_not_applied) {
        // Insert, audit row and attempt mark commit together, so an attempt points only at a
        // record that was kept.
        Database::Transaction tx(*a.db);
        id = TAVRIN_TRY(insert_record(a, f, draft));
        // Only confirmed sets platform_confirmed; any other verdict reaching here without unknown
        // counts as succeeded but unconfirmed.
        TAVRIN_TRY(record_creation(a, who, f, draft, *id, unknown ? "unknown" : "succeeded",
                                   verdict == PlatformVerdict::confirmed, key));
        // Without a key there is no attempt row, so marking is skipped.
        if (key) TAVRIN_TRY(mark(a, at, unknown ? "open" : "settled", id));
        TAVRIN_TRY(tx.commit());
    }
    if (unknown) {
        return open_answer(504,
                           "Amazon Ads did not answer in time; the outcome of this creation is "
                           "unknown. Check its result before creating again",
                           "unknown", key);
    }
    return created(a, who, f, *id, key, 201);
}

// Open attempts of the caller, newest first, for one family in one account.
Outcome list_attempts(RequestContext& ctx, const Family& f, bool audiences) {
    // The cursor is the id of the last item shown, and the next page takes ids below it. Example:
    // 21 rows back give 20 items and nextCursor set to the 20th id.
    auto account_text = query(ctx.req, "accountId");
    std::optional<std::string> account;
    // A given accountId must belong to the caller; its resolved id filters the list.
    if (account_text && !account_text->empty())
        account = TAVRIN_TRY(owned_account(ctx, *account_text)).id;
    auto cursor_text = query(ctx.req, "cursor");
    std::optional<std::int64_t> cursor;
    if (cursor_text && !cursor_text->empty()) {
        // Anything but 1 to 18 digits is refused before stoll, so the conversion cannot overflow.
        if (!all_digits(*cursor_text, 1, 18)) return unprocessable("cursor is not one of ours");
        cursor = std::stoll(*cursor_text);
    }
    Json items = Json::array();
    std::optional<std::int64_t> next;
    std::int64_t seen = 0;
    // ?6 splits attempts on whether the stored request has an audience key: the family route lists
    // those without, the audience route those with.
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT t.id, c.name, t.campaign_type, g.name, t.created_at, t.request FROM "
        "ad_creation_attempts t JOIN ad_campaigns c ON c.id = t.campaign_id LEFT JOIN ad_groups g "
        "ON g.id = t.ad_group_id WHERE t.org_id = ?1 AND t.user_id = ?2 AND t.family = ?3 AND "
        "t.state = 'open' AND (?4 IS NULL OR t.account_id = ?4) AND (?5 IS NULL OR t.id < ?5) "
        "AND (json_extract(t.request, '$.audience') IS NOT NULL) = ?6 ORDER BY t.id DESC LIMIT ?7",
        {ctx.user().org_id, ctx.user().user_id, std::string(f.name), nullable(account),
         nullable(cursor), std::int64_t{audiences ? 1 : 0}, k_attempt_page + 1},
        [&](const Row& r) {
            // The extra row is only counted, never shown.
            if (++seen > k_attempt_page) return;
            next = r.integer(0);
            items.push_back({{"id", "att-" + std::to_string(r.integer(0))},
                             {"campaignName", r.text(1)},
                             {"campaignType", r.text(2)},
                             {"groupName", r.is_null(3) ? Json(nullptr) : Json(r.text(3))},
                             {"createdAt", iso8601(r.integer(4))},
                             {"request", Json::parse(r.text(5), nullptr, false)}});
        }));
    Json page{{"items", std::move(items)}};
    // nextCursor appears only when the extra row existed.
    if (seen > k_attempt_page && next) page["nextCursor"] = std::to_string(*next);
    return Reply::of(std::move(page));
}

// Product targets matching an attempt's request: what Amazon may have made for it.
Outcome find_candidates(RequestContext& ctx) {
    // Only product-target attempts are searched, whatever their state; every non-archived target
    // in the attempt's campaign is loaded in id order and kept if it matches the identity.
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto key = TAVRIN_TRY(required_string(body, "requestKey", 128));
    auto offset = TAVRIN_TRY(optional_integer(body, "offset", 0, 1'000'000)).value_or(0);
    auto attempt = TAVRIN_TRY(find_attempt(ctx.svc, ctx.user(), key));
    if (!attempt || attempt->family != k_targets.name)
        return not_found("no product-target creation with this request key");
    std::vector<std::int64_t> ids;
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id FROM ad_product_targets WHERE account_id = ? AND campaign_id = ? AND state != "
        "'archived' ORDER BY id",
        {attempt->account_id, attempt->campaign_id},
        [&](const Row& r) { ids.push_back(r.integer(0)); }));
    Json items = Json::array();
    std::int64_t index = 0;
    std::optional<std::int64_t> next;
    for (auto id : ids) {
        auto record = TAVRIN_TRY(load_product_target(ctx.svc, ctx.user(), id));
        if (!matches(record, attempt->identity)) continue;
        // offset skips matching targets, not rows.
        if (index++ < offset) continue;
        // The page ends when an eleventh match turns up after ten are held: offset 0 with 12
        // matches gives 10 items and nextOffset 10; exactly 10 matches give nextOffset null.
        if (static_cast<std::int64_t>(items.size()) == k_candidate_page) {
            next = offset + k_candidate_page;
            break;
        }
        items.push_back({{"platformId", record.value("amazonTargetId", "")},
                         {"bid", record.contains("bid") ? record["bid"] : Json(nullptr)}});
    }
    return Reply::of(
        {{"items", std::move(items)}, {"nextOffset", next ? Json(*next) : Json(nullptr)}});
}

}  // namespace

// The lambdas capture f by reference to the namespace-level constant, not to the loop variable, so
// the reference stays valid after registration.
void register_child_creation_routes(Router& r) {
    struct Route {
        const Family* family;
        const char* scope;
    };
    // Keywords are guarded by the campaign manage scope while the other families have their own
    // create scopes; each list route uses the same scope as its create route.
    for (Route route :
         {Route{&k_groups, "ads:ad-group:create"}, Route{&k_keywords, "ads:campaign:manage"},
          Route{&k_targets, "ads:product-target:create"}, Route{&k_ads, "ads:ad:create"}}) {
        const Family& f = *route.family;
        r.post(
            std::string("/ads/") + f.name, Access::signed_in,
            [&f](RequestContext& ctx) { return create_child(ctx, f); }, Scopes{route.scope});
        r.get(
            std::string("/ads/") + f.name + "/creation-attempts", Access::signed_in,
            [&f](RequestContext& ctx) { return list_attempts(ctx, f, false); },
            Scopes{route.scope});
    }
    // Audience attempts get their own list path, since the family route excludes them.
    r.get(
        "/ads/product-target-creation-attempts", Access::signed_in,
        [](RequestContext& ctx) { return list_attempts(ctx, k_targets, true); },
        Scopes{"ads:product-target:create"});
    r.post("/ads/product-targets/creation-candidates", Access::signed_in, find_candidates,
           Scopes{"ads:product-target:create"});
}

}  // namespace sandbox
