/*
 * Declares the asset tables and fills them with a repeatable set of rows for one account, and
 * keeps the scripted outcomes for asset uploads. AssetSeeder writes ten local creatives first,
 * then the platform assets oldest first, then two logos for each brand of the account. Ids come
 * from the account id and each row's position, so seeding the same account again gives the same
 * ids. asset_state_at lets a stored PROCESSING asset report its scheduled outcome once its ready
 * time has passed, without rewriting the row. UploadScript is a mutex-guarded list of rules that
 * uploads and spec checks use up one at a time.
 */
#include "sandbox/assets.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace sandbox {

// Local creatives are the service's own records; `amazon_creative_id` is set once one is linked
// to a platform creative. Platform assets keep their stored status and, while processing, the
// outcome they reach at `ready_at`; `failed_checks` is a JSON list of program names. An upload
// row is one issued upload address: its bytes once they arrived, and the asset registered from
// it.
const char k_asset_schema[] = R"sql(
CREATE TABLE ad_local_creatives (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  amazon_creative_id TEXT,
  creative_kind TEXT NOT NULL,
  s3_url TEXT,
  thumbnail_url TEXT,
  width_px INTEGER,
  height_px INTEGER,
  duration_seconds REAL,
  approval_status TEXT NOT NULL,
  rejection_reason TEXT,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_local_creatives_account ON ad_local_creatives(account_id, updated_at);
CREATE TABLE ad_assets (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  asset_id TEXT NOT NULL UNIQUE,
  asset_type TEXT NOT NULL,
  name TEXT NOT NULL,
  url TEXT NOT NULL,
  thumbnail_url TEXT,
  width INTEGER,
  height INTEGER,
  duration REAL,
  status TEXT NOT NULL,
  outcome TEXT,
  failed_checks TEXT NOT NULL DEFAULT '[]',
  ready_at INTEGER,
  brand_entity_id TEXT,
  sub_types TEXT NOT NULL,
  version_id TEXT NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX ad_assets_account ON ad_assets(account_id, id);
CREATE INDEX ad_assets_brand ON ad_assets(account_id, brand_entity_id);
CREATE TABLE ad_asset_uploads (
  token TEXT PRIMARY KEY,
  org_id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  file_name TEXT NOT NULL,
  content_type TEXT NOT NULL,
  upload_url TEXT NOT NULL,
  bytes BLOB,
  byte_count INTEGER,
  uploaded_at INTEGER,
  asset_id TEXT,
  created_at INTEGER NOT NULL
);
)sql";

namespace {

// One hour in milliseconds; the seeders space their rows' updated_at values in multiples of it.
constexpr std::int64_t k_hour_ms = 60LL * 60 * 1000;

// Folds each byte of the text into a 64-bit hash by xor then multiply, so equal texts always give
// equal values and seeded ids repeat across runs.
std::uint64_t mix(const std::string& text) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// Formats the value as exactly 16 lowercase hex digits, zero-padded; the 17th byte holds the
// terminating null.
std::string hex16(std::uint64_t v) {
    char buffer[17];
    (void)std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

// Where the service draws a preview of a seeded picture; answers prefix it with their origin.
std::string preview_path(const std::string& id) {
    return "/api/v1/ads/creatives/media/previews/" + id + ".png";
}

// One seeded local creative. A zero width, height or duration is stored as NULL; linked asks for a
// platform creative id, and has_file asks for a preview picture.
struct LocalSeed {
    const char* kind;
    const char* status;
    const char* reason;
    int width;
    int height;
    double duration;
    bool linked;
    bool has_file;
};

// One of each kind in each review state the library shows; two are linked to platform creatives.
constexpr std::array<LocalSeed, 10> k_local = {{
    {"image", "approved", nullptr, 1200, 628, 0, true, true},
    {"video", "pending", nullptr, 1920, 1080, 15, false, true},
    {"hsa_headline", "rejected", "Headline makes an unsupported superlative claim (\"best\")", 0, 0,
     0, false, false},
    {"hsa_video", "draft", nullptr, 1920, 1080, 30, false, true},
    {"sd_image", "approved", nullptr, 300, 250, 0, true, true},
    {"image", "draft", nullptr, 1000, 1000, 0, false, true},
    {"sd_image", "rejected", "Text covers more than 20% of the image", 600, 500, 0, false, true},
    {"video", "draft", nullptr, 0, 0, 0, false, false},
    {"hsa_headline", "pending", nullptr, 0, 0, 0, false, false},
    {"image", "pending", nullptr, 3000, 3000, 0, false, true},
}};

struct Size {
    int width;
    int height;
};
// Image sizes, video lengths, image uses and name subjects are picked by the asset's index modulo
// the list's length, so they repeat in cycles as the index grows.
constexpr std::array<Size, 6> k_image_sizes = {
    {{1200, 628}, {1000, 1000}, {1920, 1080}, {600, 500}, {3000, 3000}, {1080, 1920}}};
constexpr std::array<int, 4> k_video_seconds = {6, 15, 30, 45};
constexpr std::array<const char*, 3> k_image_uses = {"PRODUCT_IMAGE", "LIFESTYLE_IMAGE",
                                                     "OTHER_IMAGE"};
constexpr std::array<const char*, 5> k_subjects = {"kitchen", "bedroom", "outdoor", "gift",
                                                   "studio"};

struct Brand {
    std::string entity_id;
    std::string name;
};

// Seeds one account at a fixed clock value; each step stops at the first failed write and returns
// its error, and the rows already written stay.
class AssetSeeder {
  public:
    AssetSeeder(Database& db, std::string account_id, std::int64_t now)
        : m_db(db), m_account(std::move(account_id)), m_now(now) {}

    Result<void> run(int platform_assets) {
        TAVRIN_TRY(local_creatives());
        std::vector<Brand> brands;
        // Brands are found through the account's profiles in insertion order; the first brand
        // names the platform assets, and "Brand" is used when the account has none.
        TAVRIN_TRY(m_db.each(
            "SELECT b.brand_entity_id, b.brand_name FROM brands b JOIN profiles p ON p.id = "
            "b.profile_id WHERE p.account_id = ? ORDER BY b.rowid",
            {m_account}, [&](const Row& r) {
                brands.push_back({r.text(0), r.text(1)});
            }));
        std::string brand_name = brands.empty() ? std::string("Brand") : brands.front().name;
        // Oldest first, so that the newest asset has the highest row key and leads the list.
        for (int i = platform_assets - 1; i >= 0; --i) TAVRIN_TRY(platform_asset(i, brand_name));
        // The "logo dark" of every brand after the first is written as PROCESSING with no outcome
        // or ready time, so asset_state_at keeps reporting it as PROCESSING.
        for (std::size_t b = 0; b < brands.size(); ++b) {
            TAVRIN_TRY(logo(brands[b], "logo", 400, "ACTIVE", b));
            TAVRIN_TRY(logo(brands[b], "logo dark", 600, b == 0 ? "ACTIVE" : "PROCESSING", b));
        }
        return success();
    }

  private:
    // Builds a 32-hex-digit platform asset id from two hashes of the account and the label, joined
    // in opposite orders, so the id depends on both.
    std::string asset_id(const std::string& what) {
        return "amzn1.assetlibrary.asset1." + hex16(mix(m_account + ":" + what)) +
               hex16(mix(what + ":" + m_account));
    }

    Result<void> local_creatives() {
        // The text after the first '-' of the account id numbers the creatives. With no '-', find
        // gives npos and npos + 1 wraps to 0, so the whole id is used. For an account "acct-7" the
        // ids run from crv-7-01 to crv-7-10.
        std::string number = m_account.substr(m_account.find('-') + 1);
        for (std::size_t i = 0; i < k_local.size(); ++i) {
            const auto& c = k_local[i];
            char id[48];
            (void)std::snprintf(id, sizeof id, "crv-%s-%02zu", number.c_str(), i + 1);
            bool video = std::string(c.kind).find("video") != std::string::npos;
            // A linked creative gets 400000000000 plus its id's hash modulo 500000000000, a number
            // from 400000000000 to 899999999999 that is the same on every seeding.
            SqlValue linked =
                c.linked ? SqlValue(std::to_string(400000000000ULL + mix(id) % 500000000000ULL))
                         : SqlValue(nullptr);
            SqlValue preview = c.has_file ? SqlValue(preview_path(id)) : SqlValue(nullptr);
            // Videos have a poster picture but no playable file in the sandbox.
            SqlValue file = c.has_file && !video ? preview : SqlValue(nullptr);
            // Rows are dated 5 hours apart going back from now: the first at now - 5 h, the tenth
            // at now - 50 h.
            TAVRIN_TRY(m_db.execute(
                "INSERT INTO ad_local_creatives (id, account_id, amazon_creative_id, "
                "creative_kind, s3_url, thumbnail_url, width_px, height_px, duration_seconds, "
                "approval_status, rejection_reason, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?)",
                {std::string(id), m_account, linked, std::string(c.kind), file, preview,
                 c.width > 0 ? SqlValue(std::int64_t{c.width}) : SqlValue(nullptr),
                 c.height > 0 ? SqlValue(std::int64_t{c.height}) : SqlValue(nullptr),
                 c.duration > 0 ? SqlValue(c.duration) : SqlValue(nullptr), std::string(c.status),
                 c.reason ? SqlValue(std::string(c.reason)) : SqlValue(nullptr),
                 m_now - static_cast<std::int64_t>(i + 1) * 5 * k_hour_ms}));
        }
        return success();
    }

    Result<void> platform_asset(int i, const std::string& brand_name) {
        // Every fifth index from 0 is a video. Because i % 5 == 0 also picks the first subject,
        // every video is a 1920x1080 kitchen video lasting k_video_seconds[i % 4] seconds: index 0
        // gives 6, 5 gives 15 and 10 gives 30.
        bool video = i % 5 == 0;
        std::string id = asset_id("asset" + std::to_string(i));
        // Mostly available; a few still processing and a few withdrawn.
        const char* status = i % 17 == 3 ? "INACTIVE" : i % 11 == 4 ? "PROCESSING" : "ACTIVE";
        const char* subject = k_subjects[static_cast<std::size_t>(i) % k_subjects.size()];
        // With no brands, index 0 is named "Brand kitchen video 001.mp4"; snprintf cuts any name
        // longer than 159 characters.
        char name[160];
        (void)std::snprintf(name, sizeof name, "%s %s %s %03d.%s", brand_name.c_str(), subject,
                            video ? "video" : "photo", i + 1, video ? "mp4" : "jpg");
        Size size = video ? Size{1920, 1080}
                          : k_image_sizes[static_cast<std::size_t>(i) % k_image_sizes.size()];
        nlohmann::json uses = nlohmann::json::array(
            {video ? "BACKGROUND_VIDEO"
                   : k_image_uses[static_cast<std::size_t>(i) % k_image_uses.size()]});
        std::string picture = preview_path(id);
        // Images use the preview path as both url and thumbnail, while videos point url at a
        // separate .mp4 path. updated_at is now - (i + 1) × 7 h, so index 0 is the newest and also
        // has the highest id, because it is written last.
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO ad_assets (account_id, asset_id, asset_type, name, url, thumbnail_url, "
            "width, height, duration, status, sub_types, version_id, updated_at) VALUES (?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, 'version_v1', ?)",
            {m_account, id, std::string(video ? "VIDEO" : "IMAGE"), std::string(name),
             video ? "/api/v1/ads/creatives/media/files/" + id + ".mp4" : picture, picture,
             std::int64_t{size.width}, std::int64_t{size.height},
             video ? SqlValue(double(
                         k_video_seconds[static_cast<std::size_t>(i) % k_video_seconds.size()]))
                   : SqlValue(nullptr),
             std::string(status), uses.dump(),
             m_now - static_cast<std::int64_t>(i + 1) * 7 * k_hour_ms}));
        return success();
    }

    // n is the brand's position in the list and ages its logos to now - (n + 2) days, so the first
    // brand's logos are two days old.
    Result<void> logo(const Brand& brand, const char* variant, int side, const char* status,
                      std::size_t n) {
        std::string id = asset_id(brand.entity_id + ":" + variant);
        std::string picture = preview_path(id);
        TAVRIN_TRY(m_db.execute(
            "INSERT INTO ad_assets (account_id, asset_id, asset_type, name, url, thumbnail_url, "
            "width, height, status, brand_entity_id, sub_types, version_id, updated_at) VALUES "
            "(?, ?, 'IMAGE', ?, ?, ?, ?, ?, ?, ?, '[\"LOGO\"]', 'version_v1', ?)",
            {m_account, id, brand.name + " " + variant + ".png", picture, picture,
             std::int64_t{side}, std::int64_t{side}, std::string(status), brand.entity_id,
             m_now - static_cast<std::int64_t>(n + 2) * 24 * k_hour_ms}));
        return success();
    }

    Database& m_db;
    std::string m_account;
    std::int64_t m_now;
};

constexpr std::array<std::pair<UploadOutcome, const char*>, 3> k_outcomes = {{
    {UploadOutcome::forbidden, "forbidden"},
    {UploadOutcome::stall, "stall"},
    {UploadOutcome::failed_spec_check, "failedSpecCheck"},
}};

// Looks up the wire name in k_outcomes, which parse_upload_outcome also searches; an outcome
// missing from the table lists as "forbidden".
const char* outcome_name(UploadOutcome o) {
    for (const auto& [known, name] : k_outcomes)
        if (known == o) return name;
    return "forbidden";
}

}  // namespace

// Linear search over k_creative_kinds; the match is exact and case-sensitive.
bool known_creative_kind(const std::string& kind) {
    return std::find(std::begin(k_creative_kinds), std::end(k_creative_kinds), kind) !=
           std::end(k_creative_kinds);
}

bool known_upload_content_type(const std::string& content_type) {
    return std::find(std::begin(k_upload_content_types), std::end(k_upload_content_types),
                     content_type) != std::end(k_upload_content_types);
}

// A stored PROCESSING asset that has both an outcome and a ready time reports that outcome, dated
// ready_at, once now_ms reaches ready_at. Every other asset reports its stored status at
// updated_at. With ready_at 1000, a now of 999 still gives PROCESSING and a now of 1000 gives the
// outcome.
AssetState asset_state_at(const std::string& stored_status,
                          const std::optional<std::string>& outcome,
                          std::optional<std::int64_t> ready_at, std::int64_t updated_at,
                          std::int64_t now_ms) {
    if (stored_status != "PROCESSING" || !outcome || !ready_at || now_ms < *ready_at)
        return {stored_status, updated_at};
    return {*outcome, *ready_at};
}

Result<void> seed_assets(Database& db, const std::string& account_id, int platform_assets,
                         std::int64_t now_ms) {
    return AssetSeeder(db, account_id, now_ms).run(platform_assets);
}

// Matches the wire names exactly, case included; unknown text gives nullopt, not a default.
std::optional<UploadOutcome> parse_upload_outcome(const std::string& text) {
    for (const auto& [o, name] : k_outcomes)
        if (text == name) return o;
    return std::nullopt;
}

void UploadScript::add(UploadRule rule) {
    std::lock_guard lock(m_mutex);
    m_rules.push_back(rule);
}

void UploadScript::clear() {
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

// One list serves two queues: failed_spec_check rules answer spec checks, and every other outcome
// answers uploads. The first matching rule in insertion order is used once. The copy returned
// carries the count from before this use, and the rule is erased when its count falls to 0 or
// below. A rule added with count 2 is returned with 2, then with 1, and is then gone.
std::optional<UploadRule> UploadScript::take_first(bool for_upload) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        bool upload_rule = it->outcome != UploadOutcome::failed_spec_check;
        if (upload_rule != for_upload) continue;
        UploadRule taken = *it;
        if (--it->remaining <= 0) m_rules.erase(it);
        return taken;
    }
    return std::nullopt;
}

std::optional<UploadRule> UploadScript::take_upload() {
    return take_first(true);
}

bool UploadScript::take_failed_spec_check() {
    return take_first(false).has_value();
}

nlohmann::json UploadScript::list() {
    std::lock_guard lock(m_mutex);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : m_rules) {
        // Each rule lists its outcome name and the uses left. Stall rules add stallSeconds, which
        // is the stored milliseconds divided by 1000, or null when none was set.
        nlohmann::json rule{{"outcome", outcome_name(r.outcome)}, {"count", r.remaining}};
        if (r.outcome == UploadOutcome::stall)
            rule["stallSeconds"] =
                r.stall_ms ? nlohmann::json(*r.stall_ms / 1000) : nlohmann::json(nullptr);
        out.push_back(std::move(rule));
    }
    return out;
}

}  // namespace sandbox
