/*
 * Turns a campaign-creation request into a job of ordered steps, stores it, and runs it one step
 * at a time against a simulated Amazon side. plan_creation_steps validates the input and builds
 * the step list, and insert, load and save move the job through the ad_creation_jobs table.
 * advance_creation_job walks the queued, step and finished stages; each step creates campaign, ad
 * group, ad, keyword or target rows and logs them in ad_changes under the job's request key. When
 * a step's answer is lost, verify_creation_step and creation_step_left_records let a caller
 * confirm or inspect what was made before resuming.
 */
#include "sandbox/creation_job.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_model.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/portfolios.hpp"
#include "sandbox/staged_task.hpp"

namespace sandbox {
namespace {

// Each byte becomes two lowercase hex digits, high nibble first; byte 163 gives digits[10] then
// digits[3], "a3".
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Fifteen-character numeric id: a leading "7" followed by 14 digits, each a random byte reduced
// modulo 10.
std::string amazon_id() {
    std::string out = "7";
    for (unsigned char c : random_bytes(14)) out.push_back(static_cast<char>('0' + c % 10));
    return out;
}

// Missing fields and non-string values both read as an empty string, so callers treat absent and
// wrongly typed input alike.
std::string text_of(const Json& input, const char* field) {
    auto it = input.find(field);
    return it != input.end() && it->is_string() ? it->get<std::string>() : "";
}

// Non-string and empty-string elements are dropped, so ["A1", "", 5] yields just {"A1"}; a missing
// or non-array field yields an empty list.
std::vector<std::string> list_of(const Json& input, const char* field) {
    std::vector<std::string> out;
    auto it = input.find(field);
    if (it == input.end() || !it->is_array()) return out;
    for (const auto& v : *it)
        if (v.is_string() && !v.get<std::string>().empty()) out.push_back(v.get<std::string>());
    return out;
}

// Counts every element of an array field whatever its type, unlike list_of, which filters.
std::size_t entries(const Json& input, const char* field) {
    auto it = input.find(field);
    return it != input.end() && it->is_array() ? it->size() : 0;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A missing field is rejected here; range and format checks go to money_field with the bounds
// 10'000 and 1'000'000 * k_micros.
Result<std::int64_t> money(const Json& input, const char* field) {
    auto it = input.find(field);
    if (it == input.end()) return unprocessable(std::string(field) + " is required");
    return money_field(*it, field, 10'000, 1'000'000 * k_micros);
}

// Any strategy other than the two recognised names, including an empty one, is stored as
// "legacyForSales".
std::string strategy_column(const std::string& strategy) {
    if (strategy == "AUTO_FOR_SALES") return "autoForSales";
    if (strategy == "MANUAL") return "manual";
    return "legacyForSales";
}

// key names a step in the job's step list and selects the builder in make_step; family is the name
// under which a.platform.take looks up a simulated platform rule.
struct StepKind {
    const char* key;
    const char* family;
};

constexpr StepKind k_campaign{"campaign", "campaigns"};
constexpr StepKind k_group{"adGroup", "ad-groups"};
constexpr StepKind k_ads{"productAds", "product-ads"};
constexpr StepKind k_keywords{"keywords", "keywords"};
constexpr StepKind k_targets{"productTargets", "product-targets"};
// The creative step shares the "product-ads" family with k_ads, so platform rules queued for
// product ads also govern Sponsored Brands creatives.
constexpr StepKind k_creative{"creative", "product-ads"};

// Every step starts pending with no platform id; run_step and verify_creation_step fill in state
// and platformId later.
Json planned(const StepKind& k) {
    return {{"key", k.key}, {"family", k.family}, {"state", "pending"}, {"platformId", nullptr}};
}

// Logs one created record: the outcome is "unknown" when the platform answer was lost, and
// platform_confirmed is set only for a confirmed verdict. The request key ties the row to its job,
// which creation_step_left_records depends on.
Result<void> record_change(App& a, const CreationJob& job, EntityKind kind, std::int64_t id,
                           const Json& after, bool unknown, bool confirmed) {
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_changes (at, org_id, user_id, account_id, entity_kind, entity_id, action, "
        "before, after, source, outcome, platform_confirmed, request_key) VALUES (?, ?, ?, ?, ?, "
        "?, 'create', '{}', ?, 'creation-job', ?, ?, ?)",
        {a.now_ms(), job.org_id, job.user_id, job.account_id, std::string(entity_family(kind)),
         public_id(kind, id), after.dump(), std::string(unknown ? "unknown" : "succeeded"),
         std::int64_t{confirmed ? 1 : 0}, job.request_key}));
    return success();
}

// What one step makes: (kind, internal id, Amazon id) of each record, in order.
struct Made {
    EntityKind kind;
    std::int64_t id;
    std::string amazon;
};

// last_insert_rowid is per connection, so it must be read right after the insert it describes,
// before any other insert runs.
Result<std::int64_t> last_id(App& a) {
    return a.db->scalar("SELECT last_insert_rowid()");
}

// The campaign is always created paused. Targeting "auto" is stored as auto and anything else as
// manual, except for Sponsored Display, which stores "audiences" or else "contextual". An
// unparseable campaignType falls back to Sponsored Products.
Result<std::vector<Made>> make_campaign(App& a, const CreationJob& job) {
    const Json& in = job.input;
    auto type = parse_ad_type(text_of(in, "campaignType")).value_or(AdType::sponsored_products);
    std::string targeting = text_of(in, "targeting");
    std::string column = targeting == "auto" ? "auto" : "manual";
    if (type == AdType::sponsored_display)
        column = targeting == "audiences" ? "audiences" : "contextual";
    auto budget = TAVRIN_TRY(money(in, "budget"));
    // Portfolios are named as the portfolio list shows them ("pf-7"); bare numbers still count.
    std::optional<std::int64_t> portfolio;
    // A string of only digits shorter than 18 characters is read as a bare number, so "7" gives
    // portfolio 7; anything else, including an empty string, goes to parse_portfolio_id.
    if (auto p = text_of(in, "portfolioId");
        !p.empty() && std::all_of(p.begin(), p.end(), ::isdigit) && p.size() < 18)
        portfolio = std::stoll(p);
    else
        portfolio = parse_portfolio_id(p);
    // An empty endDate is stored as NULL rather than an empty string.
    std::string end = text_of(in, "endDate");
    std::string amazon = amazon_id();
    std::int64_t now = a.now_ms();
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_campaigns (account_id, ad_type, name, state, status, budget_micros, "
        "targeting_type, bidding_strategy, start_date, end_date, portfolio_id, "
        "platform_campaign_id, created_at, updated_at) VALUES (?, ?, ?, 'paused', 'paused', ?, ?, "
        "?, ?, ?, ?, ?, ?, ?)",
        {job.account_id, static_cast<std::int64_t>(type), text_of(in, "name"), budget, column,
         strategy_column(text_of(in, "strategy")), text_of(in, "startDate"),
         end.empty() ? SqlValue(nullptr) : SqlValue(end), nullable(portfolio), amazon, now, now}));
    return std::vector<Made>{{EntityKind::campaign, TAVRIN_TRY(last_id(a)), amazon}};
}

Result<std::vector<Made>> make_group(App& a, const CreationJob& job) {
    // Checked again here so the dereference of campaign_id below holds even when this is called on
    // its own.
    if (!job.campaign_id) return conflict("the campaign of this job was not created");
    auto bid = TAVRIN_TRY(money(job.input, "bid"));
    std::string amazon = amazon_id();
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_groups (account_id, campaign_id, name, state, default_bid_micros, "
        "amazon_ad_group_id, updated_at) VALUES (?, ?, ?, 'enabled', ?, ?, ?)",
        {job.account_id, *job.campaign_id, text_of(job.input, "adGroupName"), bid, amazon,
         a.now_ms()}));
    return std::vector<Made>{{EntityKind::ad_group, TAVRIN_TRY(last_id(a)), amazon}};
}

// Both variants dereference campaign_id and ad_group_id, which make_step has checked. Product ads
// resolve each SKU to its catalogue ASIN and end the step with an error at the first SKU the
// catalogue lacks.
Result<std::vector<Made>> make_ads(App& a, const CreationJob& job, bool creative) {
    std::vector<std::pair<std::string, std::string>> products;  // (asin, sku)
    if (creative) {
        // The creative advertises its chosen ASINs, or a spotlight's page ASINs.
        const Json& brand = job.input.value("brand", Json::object());
        for (const auto& asin : list_of(brand, "productAsins")) products.emplace_back(asin, "");
        if (products.empty()) {
            for (const auto& page : brand.value("subpages", Json::array())) {
                if (page.is_object() && !text_of(page, "asin").empty())
                    products.emplace_back(text_of(page, "asin"), "");
            }
        }
        // With no chosen ASINs and no subpage ASINs, one ad with an empty ASIN is still created,
        // so a creative step makes at least one record.
        if (products.empty()) products.emplace_back("", "");
    } else {
        for (const auto& sku : list_of(job.input, "skus")) {
            auto asin = TAVRIN_TRY(a.db->first<std::string>(
                "SELECT asin FROM catalog_products WHERE account_id = ? AND sku = ?",
                {job.account_id, sku}, [](const Row& r) { return r.text(0); }));
            if (!asin) return unprocessable("the SKU " + sku + " is not in the shop catalogue");
            products.emplace_back(*asin, sku);
        }
    }
    std::vector<Made> made;
    for (const auto& [asin, sku] : products) {
        std::string amazon = amazon_id();
        TAVRIN_TRY(a.db->execute(
            "INSERT INTO ad_product_ads (account_id, campaign_id, ad_group_id, amazon_ad_id, "
            "asin, sku, state, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'enabled', ?)",
            {job.account_id, *job.campaign_id, *job.ad_group_id, amazon, asin,
             sku.empty() ? SqlValue(nullptr) : SqlValue(sku), a.now_ms()}));
        made.push_back({EntityKind::product_ad, TAVRIN_TRY(last_id(a)), amazon});
    }
    return made;
}

// Keywords that are not objects are skipped. A keyword's own bid is used when present, non-null
// and non-empty; otherwise the input's ad-group bid applies. Match types are stored lowercased, so
// "EXACT" becomes "exact".
Result<std::vector<Made>> make_keywords(App& a, const CreationJob& job) {
    auto fallback = TAVRIN_TRY(money(job.input, "bid"));
    std::vector<Made> made;
    for (const auto& k : job.input.value("keywords", Json::array())) {
        if (!k.is_object()) continue;
        std::int64_t bid = k.contains("bid") && !k["bid"].is_null() && k["bid"] != ""
                               ? TAVRIN_TRY(money(k, "bid"))
                               : fallback;
        std::string amazon = amazon_id();
        TAVRIN_TRY(a.db->execute(
            "INSERT INTO ad_keywords (account_id, campaign_id, ad_group_id, keyword_text, "
            "match_type, bid_micros, state, is_negative, level, amazon_keyword_id, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, 'enabled', 0, 'adGroup', ?, ?)",
            {job.account_id, *job.campaign_id, *job.ad_group_id, text_of(k, "text"),
             lower(text_of(k, "match")), bid, amazon, a.now_ms()}));
        made.push_back({EntityKind::keyword, TAVRIN_TRY(last_id(a)), amazon});
    }
    return made;
}

// Targets are gathered in a fixed order: ASINs, then categories by categoryId, then audiences
// stored as their whole serialized JSON object, all sharing the input's single bid. An empty list
// makes no records and still succeeds.
Result<std::vector<Made>> make_targets(App& a, const CreationJob& job) {
    auto bid = TAVRIN_TRY(money(job.input, "bid"));
    std::vector<std::pair<std::string, std::string>> targets;  // (kind, value)
    for (const auto& asin : list_of(job.input, "asins")) targets.emplace_back("asin", asin);
    for (const auto& c : job.input.value("categories", Json::array()))
        if (c.is_object()) targets.emplace_back("category", text_of(c, "categoryId"));
    for (const auto& au : job.input.value("audiences", Json::array()))
        if (au.is_object()) targets.emplace_back("audience", au.dump());
    std::vector<Made> made;
    for (const auto& [kind, value] : targets) {
        std::string amazon = amazon_id();
        TAVRIN_TRY(a.db->execute(
            "INSERT INTO ad_product_targets (account_id, campaign_id, ad_group_id, "
            "amazon_target_id, target_kind, target_value, bid_micros, state, is_negative, level, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'enabled', 0, 'adGroup', ?)",
            {job.account_id, *job.campaign_id, *job.ad_group_id, amazon, kind, value, bid,
             a.now_ms()}));
        made.push_back({EntityKind::product_target, TAVRIN_TRY(last_id(a)), amazon});
    }
    return made;
}

// The order of checks matters: only the campaign step may run without a campaign id, and only the
// ad group step without an ad group id. Any key other than those listed, including productTargets,
// builds targets.
Result<std::vector<Made>> make_step(App& a, const CreationJob& job, const std::string& key) {
    if (key == k_campaign.key) return make_campaign(a, job);
    if (!job.campaign_id) return conflict("the campaign of this job was not created");
    if (key == k_group.key) return make_group(a, job);
    if (!job.ad_group_id) return conflict("the ad group of this job was not created");
    if (key == k_ads.key) return make_ads(a, job, false);
    if (key == k_creative.key) return make_ads(a, job, true);
    if (key == k_keywords.key) return make_keywords(a, job);
    return make_targets(a, job);
}

// Runs one step through the simulated Amazon side; answers the step's new state.
Result<std::string> run_step(App& a, CreationJob& job, Json& step) {
    std::string key = step["key"].get<std::string>();
    auto rule = a.platform.take(step["family"].get<std::string>());
    PlatformVerdict verdict = rule ? rule->verdict : PlatformVerdict::confirmed;
    if (verdict == PlatformVerdict::failed) {
        job.error =
            rule->message.empty() ? "Amazon Ads refused the " + key + " step" : rule->message;
        return std::string("failed");
    }
    bool unknown = verdict == PlatformVerdict::unknown_applied ||
                   verdict == PlatformVerdict::unknown_not_applied;
    if (verdict != PlatformVerdict::unknown_not_applied) {
        auto made = make_step(a, job, key);
        if (!made) {
            // Errors with status 500 or higher abort the whole advance; lower ones, such as an
            // unknown SKU, only mark this step rejected and store the message as the job error.
            if (made.error().status >= 500) return fail(made.error());
            job.error = made.error().message;
            return std::string("rejected");
        }
        for (const auto& m : *made) {
            TAVRIN_TRY(record_change(a, job, m.kind, m.id, {{"amazonId", m.amazon}}, unknown,
                                     verdict == PlatformVerdict::confirmed));
        }
        // A lost answer leaves the records in place but tells the job nothing about them.
        if (!unknown && !made->empty()) {
            // Only the first record's ids are kept: campaign and ad group steps each make exactly
            // one, and for multi-record steps platformId holds the first record's Amazon id.
            if (key == k_campaign.key) job.campaign_id = made->front().id;
            if (key == k_group.key) job.ad_group_id = made->front().id;
            step["platformId"] = made->front().amazon;
        }
    }
    if (unknown) {
        job.error = "Amazon Ads did not answer the " + key +
                    " step in time; verify it in Amazon before resuming";
        return std::string("unknown");
    }
    return std::string("succeeded");
}

// The stage path is "queued", then "step:0" through "step:N-1", then "finished"; a job with three
// steps has five stages.
StagedTask execution_of(const CreationJob& job) {
    std::vector<std::string> path{"queued"};
    for (std::size_t i = 0; i < job.steps.size(); ++i) path.push_back("step:" + std::to_string(i));
    path.push_back("finished");
    return StagedTask(std::move(path));
}

// Column indexes follow the order in k_columns exactly. Malformed input or steps JSON parses to a
// discarded value without throwing; steps are then reset to an empty array, while input is kept as
// it is.
CreationJob job_of(const Row& r) {
    CreationJob j;
    j.id = r.integer(0);
    j.org_id = r.text(1);
    j.user_id = r.text(2);
    j.account_id = r.text(3);
    j.request_key = r.text(4);
    j.version = r.integer(5);
    j.status = r.text(6);
    j.input = Json::parse(r.text(7), nullptr, false);
    j.input_hash = r.optional_text(8);
    if (!r.is_null(9)) j.preview_expires_at = r.integer(9);
    j.steps = Json::parse(r.text(10), nullptr, false);
    if (!j.steps.is_array()) j.steps = Json::array();
    j.error = r.optional_text(11);
    if (!r.is_null(12)) j.campaign_id = r.integer(12);
    if (!r.is_null(13)) j.ad_group_id = r.integer(13);
    j.stage = r.text(14);
    j.stage_at = r.integer(15);
    j.created_at = r.integer(16);
    j.updated_at = r.integer(17);
    return j;
}

constexpr const char* k_columns =
    "SELECT id, org_id, user_id, account_id, request_key, version, status, input, input_hash, "
    "preview_expires_at, steps, error, campaign_id, ad_group_id, stage, stage_at, created_at, "
    "updated_at FROM ad_creation_jobs ";

}  // namespace

// Steps are exposed with key, state and platformId only, leaving out family; profileId is read
// from the input and is null when absent.
Json CreationJob::to_json() const {
    Json out{{"id", creation_job_public_id(id)},
             {"accountId", account_id},
             {"profileId", input.value("profileId", Json(nullptr))},
             {"version", version},
             {"status", status},
             {"input", input},
             {"requestKey", request_key},
             {"createdAt", iso8601(created_at)},
             {"updatedAt", iso8601(updated_at)}};
    if (input_hash) out["inputHash"] = *input_hash;
    if (preview_expires_at) out["previewExpiresAt"] = iso8601(*preview_expires_at);
    Json list = Json::array();
    for (const auto& s : steps) {
        list.push_back({{"key", s["key"]},
                        {"state", s["state"]},
                        {"platformId", s.value("platformId", Json())}});
    }
    out["steps"] = std::move(list);
    if (error) out["error"] = *error;
    return out;
}

std::string creation_job_public_id(std::int64_t id) {
    return "job-" + std::to_string(id);
}

// Accepts "job-" followed by 1 to 18 digits with no leading zero, so "job-42" gives 42 while
// "job-007", "job-" and "job-4a" give nullopt. The 22-character cap keeps stoll within range.
std::optional<std::int64_t> parse_creation_job_id(const std::string& text) {
    if (text.size() < 5 || text.size() > 22 || text.rfind("job-", 0) != 0) return std::nullopt;
    auto digits = text.substr(4);
    if (!std::all_of(digits.begin(), digits.end(), ::isdigit) || digits.front() == '0')
        return std::nullopt;
    return std::stoll(digits);
}

// A keyed hash of the serialized input, so identical input JSON always yields the same hash.
std::string creation_input_hash(const Json& input) {
    return hex(hmac_sha256("creation-input", input.dump()));
}

// Only validates and plans; nothing is written. A Sponsored Products request with "auto" targeting
// plans campaign, adGroup and productAds. A Sponsored Brands request with keywords plans campaign,
// adGroup, creative and keywords. Both "products" and "audiences" lead to the productTargets step.
Result<Json> plan_creation_steps(const Json& input) {
    auto type = parse_ad_type(text_of(input, "campaignType"));
    if (!type) return unprocessable("campaignType must be an ad type");
    // Treats an empty string or one made only of spaces and tabs as missing.
    auto blank = [](const std::string& s) {
        return s.find_first_not_of(" \t") == std::string::npos;
    };
    if (blank(text_of(input, "name"))) return unprocessable("the campaign needs a name");
    if (blank(text_of(input, "adGroupName"))) return unprocessable("the ad group needs a name");
    if (!parse_day(text_of(input, "startDate")))
        return unprocessable("startDate must be a date (YYYY-MM-DD)");
    // Budget and bid are checked at planning time with the same rules make_campaign, make_group
    // and the step builders apply later.
    TAVRIN_TRY(money(input, "budget"));
    TAVRIN_TRY(money(input, "bid"));
    std::string targeting = text_of(input, "targeting");
    Json steps = Json::array({planned(k_campaign), planned(k_group)});
    if (*type == AdType::sponsored_brands) {
        if (!input.contains("brand") || !input["brand"].is_object())
            return unprocessable("a Sponsored Brands campaign needs its brand creative");
        steps.push_back(planned(k_creative));
    } else {
        if (list_of(input, "skus").empty())
            return unprocessable("the campaign needs at least one advertised SKU");
        steps.push_back(planned(k_ads));
    }
    if (targeting == "keywords") {
        if (*type == AdType::sponsored_display)
            return unprocessable("Sponsored Display campaigns have no keywords");
        if (entries(input, "keywords") == 0)
            return unprocessable("keyword targeting needs at least one keyword");
        // entries() above guarantees that keywords is a non-empty array here.
        for (const auto& k : input["keywords"]) {
            if (!k.is_object() || blank(text_of(k, "text")))
                return unprocessable("every keyword needs a text");
            auto match = text_of(k, "match");
            if (match != "EXACT" && match != "PHRASE" && match != "BROAD")
                return unprocessable("keyword match must be EXACT, PHRASE or BROAD");
        }
        steps.push_back(planned(k_keywords));
    } else if (targeting == "products") {
        if (list_of(input, "asins").empty() && entries(input, "categories") == 0)
            return unprocessable("product targeting needs at least one ASIN or category");
        steps.push_back(planned(k_targets));
    } else if (targeting == "audiences") {
        if (entries(input, "audiences") == 0)
            return unprocessable("audience targeting needs at least one audience");
        steps.push_back(planned(k_targets));
    } else if (targeting != "auto") {
        return unprocessable("targeting must be auto, keywords, products or audiences");
    }
    return steps;
}

Result<std::optional<CreationJob>> load_creation_job(App& a, const std::string& org_id,
                                                     std::int64_t id) {
    return a.db->first<CreationJob>(std::string(k_columns) + "WHERE org_id = ? AND id = ?",
                                    {org_id, id}, job_of);
}

Result<std::optional<CreationJob>> find_creation_job_by_key(App& a, const std::string& org_id,
                                                            const std::string& request_key) {
    return a.db->first<CreationJob>(std::string(k_columns) + "WHERE org_id = ? AND request_key = ?",
                                    {org_id, request_key}, job_of);
}

// Stamps all three timestamps with one clock reading. INSERT OR IGNORE returns false instead of an
// error when SQLite skips the row on a constraint conflict; job.id is set only when a row was
// inserted.
Result<bool> insert_creation_job(App& a, CreationJob& job) {
    std::int64_t now = a.now_ms();
    job.created_at = job.updated_at = job.stage_at = now;
    auto inserted = TAVRIN_TRY(a.db->execute(
        "INSERT OR IGNORE INTO ad_creation_jobs (org_id, user_id, account_id, request_key, "
        "version, status, input, steps, stage, stage_at, created_at, updated_at) VALUES (?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {job.org_id, job.user_id, job.account_id, job.request_key, job.version, job.status,
         job.input.dump(), job.steps.dump(), job.stage, now, now, now}));
    if (inserted == 0) return false;
    job.id = TAVRIN_TRY(a.db->scalar("SELECT last_insert_rowid()"));
    return true;
}

// Bumps version and updated_at in memory before writing every mutable column, so after success the
// caller's job matches the stored row.
Result<void> save_creation_job(App& a, CreationJob& job) {
    job.version += 1;
    job.updated_at = a.now_ms();
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_creation_jobs SET version = ?, status = ?, input = ?, input_hash = ?, "
        "preview_expires_at = ?, steps = ?, error = ?, campaign_id = ?, ad_group_id = ?, stage = "
        "?, stage_at = ?, updated_at = ? WHERE id = ?",
        {job.version, job.status, job.input.dump(), nullable(job.input_hash),
         nullable(job.preview_expires_at), job.steps.dump(), nullable(job.error),
         nullable(job.campaign_id), nullable(job.ad_group_id), job.stage, job.stage_at,
         job.updated_at, job.id}));
    return success();
}

// Changes only the in-memory job; the caller must save it for the requeue to persist.
void queue_creation_job(App& a, CreationJob& job) {
    job.status = "queued";
    job.stage = "queued";
    job.stage_at = a.now_ms();
    job.error.reset();
}

// Runs every stage that StagedTask::due reports as elapsed inside one immediate transaction, then
// saves the job. Steps already marked succeeded, for example after verification, are skipped, so
// resuming does not make their records again. A failing database call returns early, and the
// transaction's destructor rolls back everything from this call. Returns false when the job is not
// queued or running, or nothing is due.
Result<bool> advance_creation_job(App& a, CreationJob& job) {
    if (job.status != "queued" && job.status != "running") return false;
    auto task = execution_of(job);
    auto due = task.due(job.stage, job.stage_at, a.now_ms(), k_creation_step_ms);
    if (due.empty()) return false;
    Database::Transaction tx(*a.db);
    for (const auto& next : due) {
        job.stage = next.stage;
        job.stage_at = next.at_ms;
        if (next.stage == "finished") {
            job.status = "succeeded";
            job.error.reset();
            break;
        }
        job.status = "running";
        // "step:" is five characters long, so "step:2" addresses steps[2].
        Json& step = job.steps[std::stoul(next.stage.substr(5))];
        if (step["state"] == "succeeded") continue;
        auto state = TAVRIN_TRY(run_step(a, job, step));
        step["state"] = state;
        if (state != "succeeded") {
            // A rejected or failed step ends the job as failed; only a lost answer leaves it
            // unknown, pending verification.
            job.status = state == "unknown" ? "unknown" : "failed";
            break;
        }
    }
    TAVRIN_TRY(save_creation_job(a, job));
    TAVRIN_TRY(tx.commit());
    return true;
}

// Confirms a step after a lost answer by matching platform_id and the job's input against stored
// rows; on success it marks the step succeeded but does not save the job. Matching campaign and ad
// group steps also set job.campaign_id or job.ad_group_id, which later steps need.
Result<void> verify_creation_step(App& a, CreationJob& job, std::size_t index,
                                  const std::string& platform_id) {
    Json& step = job.steps[index];
    std::string key = step["key"].get<std::string>();
    const Json& in = job.input;
    std::optional<std::int64_t> found;
    auto id_of = [](const Row& r) { return r.integer(0); };
    if (key == k_campaign.key) {
        auto type = parse_ad_type(text_of(in, "campaignType")).value_or(AdType::sponsored_products);
        auto budget = TAVRIN_TRY(money(in, "budget"));
        found = TAVRIN_TRY(a.db->first<std::int64_t>(
            "SELECT id FROM ad_campaigns WHERE account_id = ? AND platform_campaign_id = ? AND "
            "ad_type = ? AND name = ? AND budget_micros = ? AND start_date = ?",
            {job.account_id, platform_id, static_cast<std::int64_t>(type), text_of(in, "name"),
             budget, text_of(in, "startDate")},
            id_of));
        if (found) job.campaign_id = found;
    } else if (!job.campaign_id) {
        return conflict("the campaign of this job is not verified yet");
    } else if (key == k_group.key) {
        auto bid = TAVRIN_TRY(money(in, "bid"));
        found = TAVRIN_TRY(a.db->first<std::int64_t>(
            "SELECT id FROM ad_groups WHERE account_id = ? AND amazon_ad_group_id = ? AND "
            "campaign_id = ? AND name = ? AND default_bid_micros = ?",
            {job.account_id, platform_id, *job.campaign_id, text_of(in, "adGroupName"), bid},
            id_of));
        if (found) job.ad_group_id = found;
    } else if (!job.ad_group_id) {
        return conflict("the ad group of this job is not verified yet");
    } else if (key == k_keywords.key) {
        auto text = TAVRIN_TRY(a.db->first<std::string>(
            "SELECT keyword_text || char(9) || match_type FROM ad_keywords WHERE account_id = ? "
            "AND amazon_keyword_id = ? AND ad_group_id = ? AND is_negative = 0",
            {job.account_id, platform_id, *job.ad_group_id},
            [](const Row& r) { return r.text(0); }));
        for (const auto& k : in.value("keywords", Json::array())) {
            // The row comes back as text and match type joined by a tab, so it counts only if some
            // input keyword has the same text and lowercased match; found is then a marker, not a
            // record id.
            if (text && *text == text_of(k, "text") + "\t" + lower(text_of(k, "match"))) found = 1;
        }
    } else {
        // Both productAds and creative steps are checked against ad_product_ads.
        const char* sql = key == k_targets.key
                              ? "SELECT id FROM ad_product_targets WHERE account_id = ? AND "
                                "amazon_target_id = ? AND ad_group_id = ?"
                              : "SELECT id FROM ad_product_ads WHERE account_id = ? AND "
                                "amazon_ad_id = ? AND ad_group_id = ?";
        found = TAVRIN_TRY(
            a.db->first<std::int64_t>(sql, {job.account_id, platform_id, *job.ad_group_id}, id_of));
    }
    if (!found) {
        return conflict("no Amazon entity " + platform_id + " matches the " + key +
                        " step of this job; the step is still unverified");
    }
    step["state"] = "succeeded";
    step["platformId"] = platform_id;
    return success();
}

// Reports whether a step logged any record under the job's request key. Creative and productAds
// steps both count product-ad entries, so records from either satisfy the check for the other.
Result<bool> creation_step_left_records(App& a, const CreationJob& job, std::size_t index) {
    std::string key = job.steps[index]["key"].get<std::string>();
    EntityKind kind = EntityKind::product_ad;
    if (key == k_campaign.key) kind = EntityKind::campaign;
    if (key == k_group.key) kind = EntityKind::ad_group;
    if (key == k_keywords.key) kind = EntityKind::keyword;
    if (key == k_targets.key) kind = EntityKind::product_target;
    // Every record a step makes is logged under the job's request key with its family prefix.
    auto made = TAVRIN_TRY(a.db->scalar(
        "SELECT COUNT(*) FROM ad_changes WHERE org_id = ? AND account_id = ? AND request_key = ? "
        "AND source = 'creation-job' AND entity_id LIKE ?",
        {job.org_id, job.account_id, job.request_key, std::string(entity_family(kind)) + "-%"}));
    return made > 0;
}

}  // namespace sandbox
