/*
 * Creates, moderates and seeds versioned creatives in the ad_sb_creatives table. Each row is keyed
 * by account, ad and creative type, with a version one higher than the last for that key and a
 * creative id hashed from the same key, so every version of one creative shares its id. review_at
 * judges a pending row only when it is read at or after its review_due_at, by scanning the
 * headline for claims. add_creative_version inserts one new pending version, and seed_sb_creatives
 * fills demo rows with fixed statuses and times spread over recent weeks.
 */
#include "sandbox/sb_creatives.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <vector>

namespace sandbox {
namespace {

// One day in milliseconds, used to space seeded timestamps a day apart.
constexpr std::int64_t k_day_ms = 24LL * 60 * 60 * 1000;

// Xor-then-multiply hash over each byte of the text; unsigned arithmetic wraps modulo 2^64, so
// overflow is defined, and equal text always gives an equal result.
std::uint64_t mix(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// The hash modulo 900000000000 falls in 0..899999999999, and the offset moves it to
// 100000000000..999999999999, so the id always has 12 digits and no leading zero. It depends only
// on account, ad and type, so new versions reuse it.
std::string creative_id_for(const std::string& account_id, std::int64_t ad_id,
                            const std::string& type) {
    std::uint64_t h = mix(account_id + ":" + std::to_string(ad_id) + ":" + type);
    return std::to_string(100000000000ULL + h % 900000000000ULL);
}

// Going through unsigned char keeps std::tolower defined for bytes above 127.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One row of the seed query, in its column order.
struct SeedAd {
    std::int64_t id;
    std::string asin;
    std::string campaign;
};

// Template for one seeded version; a null reason is stored as a NULL rejection_reason.
struct SeedVersion {
    const char* type;
    const char* status;
    const char* reason;
    const char* headline;
};

}  // namespace

// Exact, case-sensitive linear match against k_creative_types.
bool known_creative_type(const std::string& type) {
    return std::find(std::begin(k_creative_types), std::end(k_creative_types), type) !=
           std::end(k_creative_types);
}

// Nothing is written here: a row that is not pending, or not yet due, comes back exactly as
// stored, and a due pending row gets the same verdict on every call because it depends only on the
// headline.
CreativeReview review_at(const std::string& stored_status,
                         const std::optional<std::string>& stored_reason,
                         const std::string& headline, std::int64_t review_due_at,
                         std::int64_t now_ms) {
    if (stored_status != "PENDING_MODERATION" || now_ms < review_due_at)
        return {stored_status, stored_reason};
    // Lowercasing makes "Best" and "BEST" match; find matches the claim anywhere in the text.
    std::string text = lower(headline);
    // Claims are tried in this order and the first hit is quoted, so "Best #1 pick" is rejected
    // citing "best".
    for (const char* claim : {"best", "#1", "number one"}) {
        if (text.find(claim) != std::string::npos)
            return {
                "REJECTED_BY_MODERATION",
                "Headline makes an unsupported superlative claim (\"" + std::string(claim) + "\")"};
    }
    // No listed claim found, so approved with no reason.
    return {"APPROVED_BY_MODERATION", std::nullopt};
}

Result<std::int64_t> add_creative_version(Database& db, const std::string& account_id,
                                          std::int64_t ad_id, const std::string& type,
                                          const std::string& properties_json, std::int64_t now_ms) {
    // COALESCE yields 0 when no row exists, so the first version of an account, ad and type is 1;
    // each type numbers its versions separately.
    auto last = TAVRIN_TRY(db.scalar(
        "SELECT COALESCE(MAX(version), 0) FROM ad_sb_creatives WHERE account_id = ? AND ad_id = ? "
        "AND creative_type = ?",
        {account_id, ad_id, type}));
    // review_due_at is now plus k_creative_review_ms, and review_at keeps the row pending until
    // that time.
    TAVRIN_TRY(db.execute(
        "INSERT INTO ad_sb_creatives (account_id, ad_id, creative_id, version, creative_type, "
        "properties, status, created_at, review_due_at) VALUES (?, ?, ?, ?, ?, ?, "
        "'PENDING_MODERATION', ?, ?)",
        {account_id, ad_id, creative_id_for(account_id, ad_id, type), last + 1, type,
         properties_json, now_ms, now_ms + k_creative_review_ms}));
    // Returns the new row's id, not its version or creative id.
    return db.scalar("SELECT last_insert_rowid()");
}

Result<void> seed_sb_creatives(Database& db, const std::string& account_id, std::int64_t now_ms,
                               int max_ads) {
    std::vector<SeedAd> ads;
    // Only product ads whose campaign has ad_type 2, lowest ids first, at most max_ads; with none
    // found nothing is inserted and success is still returned.
    TAVRIN_TRY(
        db.each("SELECT p.id, p.asin, c.name FROM ad_product_ads p JOIN ad_campaigns c ON c.id = "
                "p.campaign_id WHERE p.account_id = ? AND c.ad_type = 2 ORDER BY p.id LIMIT ?",
                {account_id, std::int64_t{max_ads}}, [&](const Row& r) {
                    ads.push_back({r.integer(0), r.text(1), r.text(2)});
                }));
    // Every ad has an approved then a published product collection; every second one a brand
    // video whose first version was rejected and whose second awaits review; every third a
    // published store spotlight. Video creatives are left for the user to make.
    static constexpr SeedVersion k_versions[] = {
        {"productCollection", "APPROVED_BY_MODERATION", nullptr, "Sleep cooler every night"},
        {"productCollection", "PUBLISHED", nullptr, "Sleep cooler, wake fresher"},
        {"brandVideo", "REJECTED_BY_MODERATION",
         "Headline makes an unsupported superlative claim (\"best\")", "The best gear you can buy"},
        {"brandVideo", "PENDING_MODERATION", nullptr, "Gear made to last"},
        {"storeSpotlight", "PUBLISHED", nullptr, "Explore our store"},
    };
    std::size_t n = 0;
    for (const auto& ad : ads) {
        // Start times rotate over seven days: ad n=3 gets base now minus 17 days, ad n=7 wraps
        // back to now minus 20 days.
        std::int64_t base = now_ms - 20 * k_day_ms + static_cast<std::int64_t>(n % 7) * k_day_ms;
        std::int64_t step = 0;
        // Skipped templates leave step unchanged, so an ad with n=3 gets its store spotlight at
        // base plus two days, right after its two collections.
        for (const auto& v : k_versions) {
            std::string type = v.type;
            if (type == "brandVideo" && n % 2 != 0) continue;
            if (type == "storeSpotlight" && n % 3 != 0) continue;
            nlohmann::json properties{
                {"headline", v.headline},
                {"brandName", "Tavrin Home"},
                {"brandLogoAssetId", "amzn1.assetlibrary.asset1.logo" + std::to_string(ad.id)}};
            if (type == "brandVideo") {
                properties["videoAssetIds"] = nlohmann::json::array(
                    {"amzn1.assetlibrary.asset1.video" + std::to_string(ad.id)});
                properties["asins"] = nlohmann::json::array({ad.asin});
            } else if (type == "productCollection") {
                properties["customImageAssetId"] =
                    "amzn1.assetlibrary.asset1.image" + std::to_string(ad.id);
                properties["asins"] = nlohmann::json::array({ad.asin});
            } else {
                properties["subpages"] = nlohmann::json::array();
                for (const char* page : {"Bedroom", "Kitchen", "Outdoor"}) {
                    properties["subpages"].push_back(
                        {{"pageTitle", page},
                         {"url", "https://www.amazon.com/stores/page/" + std::string(page)}});
                }
            }
            // Numbering continues from the highest existing version for this ad and type.
            auto last = TAVRIN_TRY(db.scalar(
                "SELECT COALESCE(MAX(version), 0) FROM ad_sb_creatives WHERE ad_id = ? AND "
                "creative_type = ?",
                {ad.id, type}));
            // A version still in review stays pending until its review time, a day from now.
            std::int64_t created = base + step * k_day_ms;
            bool pending = std::string(v.status) == "PENDING_MODERATION";
            // The pending row is dated an hour ago whatever its step, though step still advances
            // past it.
            if (pending) created = now_ms - 60 * 60 * 1000;
            // Non-pending rows get review_due_at equal to created, so they are already past due;
            // review_at leaves them as stored anyway since they are not pending.
            TAVRIN_TRY(db.execute(
                "INSERT INTO ad_sb_creatives (account_id, ad_id, creative_id, version, "
                "creative_type, properties, status, rejection_reason, created_at, review_due_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {account_id, ad.id, creative_id_for(account_id, ad.id, type), last + 1, type,
                 properties.dump(), std::string(v.status),
                 v.reason ? SqlValue(std::string(v.reason)) : SqlValue(nullptr), created,
                 pending ? now_ms + k_day_ms : created}));
            ++step;
        }
        ++n;
    }
    return success();
}

}  // namespace sandbox
