// The asset library of an ad account: the service's local creative records (list, edit, delete),
// the assets of the simulated Amazon library (pages, one asset, a brand's logos), upload addresses
// on the HTTPS upload listener, and the registration of an uploaded file as a new asset.
#include <cmath>
#include <regex>

#include "sandbox/accounts.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/assets.hpp"
#include "sandbox/audit.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/png.hpp"

namespace sandbox {
namespace {

// Page size that list_assets uses when pageSize is absent; a given pageSize is already held to
// 1..100 by query_integer, so the default equals the largest allowed page.
constexpr std::int64_t k_default_page = 100;
// Longest text accepted for s3Url and thumbnailUrl in edits and for url in register_asset.
constexpr std::size_t k_url_max = 2048;
// Longest accepted upload filename and asset name.
constexpr std::size_t k_name_max = 255;

// Input mistakes on these endpoints answer 400, as the platform's asset endpoints do; the shared
// field readers answer 422, so their refusals are passed on as 400.
Handler bad_input_as_400(Handler h) {
    // The handler is moved into the closure, so each wrapped route owns its copy. Only refusals
    // with status 422 are rewritten, keeping their message; 404, 409, 503 and every success pass
    // through unchanged.
    return [h = std::move(h)](RequestContext& ctx) -> Outcome {
        auto out = h(ctx);
        if (!out && out.error().status == 422) return bad_request(out.error().message);
        return out;
    };
}

// The account named by the `accountId` query parameter, of the caller's organisation.
Result<std::string> account_param(RequestContext& ctx) {
    // A missing or empty accountId answers 400 before any lookup. account_json refuses accounts
    // outside the caller's organisation, and that refusal is returned as is; on success only the
    // id text is kept.
    auto id = query(ctx.req, "accountId");
    if (!id || id->empty()) return bad_request("accountId is required");
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, *id));
    return *id;
}

// Pictures the service draws itself are stored by path; clients get them at the origin they used.
Json address(RequestContext& ctx, const std::optional<std::string>& stored) {
    if (!stored) return nullptr;
    // A stored path such as "/ads/creatives/media/previews/x.png" is prefixed with the request's
    // origin; a full address is returned unchanged, as is an empty string.
    if (!stored->empty() && stored->front() == '/') return ctx.svc.public_origin(ctx.req) + *stored;
    return *stored;
}

// A NULL column becomes JSON null rather than 0, so clients can tell an unknown size from a zero
// one.
Json optional_integer_json(const Row& r, int column) {
    return r.is_null(column) ? Json(nullptr) : Json(r.integer(column));
}

Json optional_number_json(const Row& r, int column) {
    if (r.is_null(column)) return nullptr;
    // Example: 12.0 is sent as 12 and 12.5 stays 12.5; the 1e15 bound keeps the cast exact and
    // inside the int64 range.
    double v = r.real(column);
    // Whole seconds read as whole numbers.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return Json(static_cast<std::int64_t>(v));
    return Json(v);
}

// ---- Local creative records -------------------------------------------------------------------

constexpr const char* k_local_columns =
    "SELECT c.id, c.amazon_creative_id, c.creative_kind, c.s3_url, c.thumbnail_url, c.width_px, "
    "c.height_px, c.duration_seconds, c.approval_status, c.rejection_reason, c.updated_at, "
    "c.account_id FROM ad_local_creatives c JOIN ad_accounts a ON a.id = c.account_id ";

// Column positions follow k_local_columns (0 id through 11 account_id); the join to ad_accounts is
// there so queries can filter on a.org_id.
Json local_json(RequestContext& ctx, const Row& r) {
    return {{"id", r.text(0)},
            {"amazonCreativeId", r.is_null(1) ? Json(nullptr) : Json(r.text(1))},
            {"creativeKind", r.text(2)},
            {"s3Url", address(ctx, r.optional_text(3))},
            {"thumbnailUrl", address(ctx, r.optional_text(4))},
            {"widthPx", optional_integer_json(r, 5)},
            {"heightPx", optional_integer_json(r, 6)},
            {"durationSeconds", optional_number_json(r, 7)},
            {"approvalStatus", r.text(8)},
            {"rejectionReason", r.is_null(9) ? Json(nullptr) : Json(r.text(9))},
            {"updatedAt", iso8601(r.integer(10))},
            {"accountId", r.text(11)}};
}

Result<Json> load_local(RequestContext& ctx, const std::string& id) {
    // Filtering on a.org_id makes a record of another organisation answer the same 404 as an id
    // that does not exist.
    auto found = TAVRIN_TRY(ctx.svc.db->first<Json>(
        std::string(k_local_columns) + "WHERE a.org_id = ? AND c.id = ?", {ctx.user().org_id, id},
        [&](const Row& r) { return local_json(ctx, r); }));
    if (!found) return not_found("no local creative " + id);
    return std::move(*found);
}

// The account is checked against the caller's organisation first; records come newest first, with
// id as the tiebreak so equal timestamps keep a stable order. There is no paging.
Outcome list_local(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        std::string(k_local_columns) + "WHERE c.account_id = ? ORDER BY c.updated_at DESC, c.id",
        {account}, [&](const Row& r) { out.push_back(local_json(ctx, r)); }));
    return Reply::of(std::move(out));
}

// How edited_value checks a value before it is stored.
enum class FieldKind { kind, text, whole, seconds };

// Ties the JSON field a client may send to the column it changes and the check applied.
struct EditableField {
    const char* name;
    const char* column;  // from this table only, never from a request
    FieldKind kind;
};

// The only fields update_local accepts; any other key answers 400 naming these six.
constexpr EditableField k_editable[] = {
    {"creativeKind", "creative_kind", FieldKind::kind},
    {"s3Url", "s3_url", FieldKind::text},
    {"thumbnailUrl", "thumbnail_url", FieldKind::text},
    {"widthPx", "width_px", FieldKind::whole},
    {"heightPx", "height_px", FieldKind::whole},
    {"durationSeconds", "duration_seconds", FieldKind::seconds},
};

// Returns the value to bind, or a 400 naming the field. For text, null and "" both clear the
// column to NULL. For whole, 12.0 is refused because it is not an integer in JSON, and 0 and
// 100000 are both allowed. For seconds, integers are accepted too, and NaN or infinity are refused
// before the 0..86400 range test.
Result<SqlValue> edited_value(const EditableField& f, const Json& v) {
    const std::string name = f.name;
    switch (f.kind) {
        case FieldKind::kind:
            if (!v.is_string() || !known_creative_kind(v.get<std::string>()))
                return bad_request(
                    "creativeKind must be one of image, video, hsa_headline, hsa_video, sd_image");
            return SqlValue(v.get<std::string>());
        case FieldKind::text:
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) return nullptr;
            if (!v.is_string()) return bad_request(name + " must be a text or null");
            if (v.get<std::string>().size() > k_url_max)
                return bad_request(name + " must be at most " + std::to_string(k_url_max) +
                                   " characters");
            return SqlValue(v.get<std::string>());
        case FieldKind::whole:
            if (v.is_null()) return nullptr;
            if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
                v.get<std::int64_t>() > 100000)
                return bad_request(name + " must be a whole number from 0 to 100000, or null");
            return SqlValue(v.get<std::int64_t>());
        case FieldKind::seconds:
            if (v.is_null()) return nullptr;
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
                v.get<double>() > 86400)
                return bad_request(name + " must be a number of seconds from 0 to 86400, or null");
            return SqlValue(v.get<double>());
    }
    // Reached only for a kind outside the enum; the switch returns in every listed case.
    return bad_request(name + " cannot be changed");
}

Outcome update_local(RequestContext& ctx) {
    // The record is loaded before the fields are read, so an unknown id answers 404 even for an
    // empty body.
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    const std::string id = ctx.param(1);
    auto before = TAVRIN_TRY(load_local(ctx, id));
    if (body.empty()) return bad_request("send at least one field to change");
    std::vector<std::pair<const EditableField*, SqlValue>> changes;
    // Every field is checked before anything is written, so one bad field leaves the record
    // untouched.
    for (const auto& [key, value] : body.items()) {
        const EditableField* field = nullptr;
        // Plain scan of the six-entry table; names are unique, so at most one entry matches.
        for (const auto& f : k_editable)
            if (key == f.name) field = &f;
        if (!field)
            return bad_request(key +
                               " cannot be changed; send creativeKind, s3Url, thumbnailUrl, "
                               "widthPx, heightPx or durationSeconds");
        changes.emplace_back(field, TAVRIN_TRY(edited_value(*field, value)));
    }
    {
        // The field updates and the updated_at change are committed together; a failing statement
        // returns before commit().
        Database::Transaction tx(*ctx.svc.db);
        for (const auto& [field, value] : changes) {
            // One UPDATE per changed field; the column comes from k_editable and the value is
            // bound, so request text never becomes SQL.
            TAVRIN_TRY(ctx.svc.db->execute(
                std::string("UPDATE ad_local_creatives SET ") + field->column + " = ? WHERE id = ?",
                {value, id}));
        }
        // updated_at moves even when the sent values equal the stored ones, which puts the record
        // first in list_local.
        TAVRIN_TRY(ctx.svc.db->execute("UPDATE ad_local_creatives SET updated_at = ? WHERE id = ?",
                                       {ctx.svc.now_ms(), id}));
        TAVRIN_TRY(tx.commit());
    }
    // Read again so the reply and the audit entry show stored values, such as NULL for a field
    // sent as "".
    auto after = TAVRIN_TRY(load_local(ctx, id));
    audit(ctx.svc, &ctx.user(), "creative.update", "creative:" + id,
          {{"before", before}, {"after", after}});
    return Reply::of(std::move(after));
}

Outcome delete_local(RequestContext& ctx) {
    const std::string id = ctx.param(1);
    // Loading first scopes the delete to the caller's organisation and keeps the record for the
    // audit entry.
    auto record = TAVRIN_TRY(load_local(ctx, id));
    // local_json always writes amazonCreativeId, so the lookup finds either null or text; a linked
    // record answers 409 and is kept.
    if (!record["amazonCreativeId"].is_null())
        return conflict("Published assets cannot be deleted here: " + id +
                        " is linked to platform creative " +
                        record["amazonCreativeId"].get<std::string>());
    TAVRIN_TRY(ctx.svc.db->execute("DELETE FROM ad_local_creatives WHERE id = ?", {id}));
    audit(ctx.svc, &ctx.user(), "creative.delete", "creative:" + id, record);
    return Reply::no_content();
}

// ---- Platform assets ---------------------------------------------------------------------------

constexpr const char* k_asset_columns =
    "SELECT asset_id, asset_type, name, url, thumbnail_url, width, height, duration, status, "
    "outcome, failed_checks, ready_at, brand_entity_id, sub_types, version_id, updated_at, id "
    "FROM ad_assets ";

// The reply JSON of one asset plus what get_asset adds to it: the computed state, the failed-check
// list and the version text.
struct AssetRow {
    Json json;
    AssetState state;
    Json failed_checks;
    std::string version;
};

AssetRow asset_row(RequestContext& ctx, const Row& r, std::int64_t now) {
    // The status and update time are worked out for the moment `now` from the stored status (8),
    // outcome (9), ready_at (11) and updated_at (15), so the reported status can differ from the
    // stored one.
    auto state = asset_state_at(r.text(8), r.optional_text(9),
                                r.is_null(11) ? std::nullopt : std::optional(r.integer(11)),
                                r.integer(15), now);
    // fileMetadata holds only sizes that are stored; with none it is an empty object.
    Json metadata = Json::object();
    if (!r.is_null(5)) metadata["width"] = r.integer(5);
    if (!r.is_null(6)) metadata["height"] = r.integer(6);
    if (!r.is_null(7)) metadata["duration"] = optional_number_json(r, 7);
    // Parsing without exceptions yields a value that is not an array when the text is bad, and the
    // list then falls back to empty.
    Json sub_types = Json::parse(r.text(13), nullptr, false);
    Json a{{"assetId", r.text(0)},
           {"assetType", r.text(1)},
           {"name", r.text(2)},
           {"status", state.status},
           {"storageLocationUrls", {{"defaultUrl", address(ctx, r.text(3))}}},
           {"thumbnailUrl", address(ctx, r.optional_text(4))},
           {"fileMetadata", std::move(metadata)},
           {"assetSubTypeList", sub_types.is_array() ? sub_types : Json::array()},
           {"versionId", r.text(14)},
           {"lastUpdatedTime", iso8601(state.updated_at)}};
    if (!r.is_null(12)) a["brandEntityId"] = r.text(12);
    Json checks = Json::array();
    // Checks are listed only when the status computed at `now` is FAILED; each stored name becomes
    // {"specProgramName": name}.
    if (state.status == "FAILED") {
        Json names = Json::parse(r.text(10), nullptr, false);
        if (names.is_array())
            for (const auto& n : names) checks.push_back({{"specProgramName", n}});
    }
    return {std::move(a), state, std::move(checks), r.text(14)};
}

// A page token names the row key the next page starts below; it is opaque to clients.
std::string page_token(std::int64_t last_row) {
    // Example: row key 42 gives the encoding of "assets-after:42"; token_row reads it back.
    return base64url_encode("assets-after:" + std::to_string(last_row));
}

Result<std::optional<std::int64_t>> token_row(const std::optional<std::string>& token) {
    // A missing or empty cursor means the first page, not an error.
    if (!token || token->empty()) return std::optional<std::int64_t>{};
    auto decoded = base64url_decode(*token);
    // The whole decoded text must match; at most 15 digits keeps stoll within range. Any other
    // text, or text that does not decode, answers 400.
    static const std::regex form("assets-after:([0-9]{1,15})");
    std::smatch m;
    if (!decoded || !std::regex_match(*decoded, m, form))
        return bad_request("cursor is not a page token of this asset list");
    return std::optional<std::int64_t>(std::stoll(m[1].str()));
}

// Keyset paging on the row key, newest first. One row more than the page is asked for, to learn
// whether another page follows. Example: pageSize 2 with rows 9, 8, 7 returns 9 and 8 with a token
// for 8; the next call asks for id < 8 and gets 7 with no token.
Outcome list_assets(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    auto size = TAVRIN_TRY(query_integer(ctx.req, "pageSize", 1, 100));
    auto after = TAVRIN_TRY(token_row(query(ctx.req, "cursor")));
    std::int64_t page = size.value_or(k_default_page);
    // One timestamp for the whole page, so every row's status is judged at the same moment.
    std::int64_t now = ctx.svc.now_ms();
    Json assets = Json::array();
    std::int64_t seen = 0;
    std::int64_t last_row = 0;
    TAVRIN_TRY(ctx.svc.db->each(std::string(k_asset_columns) +
                                    "WHERE account_id = ?1 AND (?2 IS NULL OR id < ?2) ORDER BY "
                                    "id DESC LIMIT ?3",
                                {account, nullable(after), page + 1}, [&](const Row& r) {
                                    // The extra row is counted but not returned, so last_row stays
                                    // at the last row sent.
                                    if (++seen > page) return;
                                    assets.push_back(asset_row(ctx, r, now).json);
                                    last_row = r.integer(16);
                                }));
    Json out{{"assets", std::move(assets)}};
    // A token appears only when the extra row came back; a page of exactly pageSize rows with
    // nothing after it has none.
    if (seen > page) out["nextToken"] = page_token(last_row);
    return Reply::of(std::move(out));
}

Outcome get_asset(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    const std::string id = ctx.param(1);
    std::int64_t now = ctx.svc.now_ms();
    // The asset must belong to the named account as well as match asset_id; otherwise 404.
    auto found = TAVRIN_TRY(ctx.svc.db->first<AssetRow>(
        std::string(k_asset_columns) + "WHERE account_id = ? AND asset_id = ?", {account, id},
        [&](const Row& r) { return asset_row(ctx, r, now); }));
    if (!found) return not_found("no asset " + id + " in this account");
    Json out = std::move(found->json);
    // The version list always has one entry, with the version, status and failed checks of the
    // same row.
    out["assetVersionList"] =
        Json::array({{{"assetIdentifier", {{"assetId", id}, {"version", found->version}}},
                      {"assetStatus", found->state.status},
                      {"failedSpecChecks", std::move(found->failed_checks)}}});
    return Reply::of(std::move(out));
}

// Example: ACTIVE gives AVAILABLE and INACTIVE gives UNAVAILABLE; PROCESSING, FAILED or any other
// status passes unchanged.
std::string logo_status(const std::string& status) {
    if (status == "ACTIVE") return "AVAILABLE";
    if (status == "INACTIVE") return "UNAVAILABLE";
    return status;
}

// Logos of one brand in one account, oldest row first and without paging; a row is chosen when its
// sub_types text holds "LOGO" in quotes.
Outcome brand_logos(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    std::int64_t now = ctx.svc.now_ms();
    Json out = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        std::string(k_asset_columns) +
            "WHERE account_id = ? AND brand_entity_id = ? AND sub_types LIKE '%\"LOGO\"%' ORDER BY "
            "id",
        {account, ctx.param(1)}, [&](const Row& r) {
            // Built from the full asset row so the logo status follows the same time-based state;
            // the brand id in the reply is the one from the path.
            auto row = asset_row(ctx, r, now);
            out.push_back({{"assetId", row.json["assetId"]},
                           {"name", row.json["name"]},
                           {"type", row.json["assetType"]},
                           {"url", row.json["storageLocationUrls"]["defaultUrl"]},
                           {"status", logo_status(row.state.status)},
                           {"brandEntityId", ctx.param(1)}});
        }));
    return Reply::of(std::move(out));
}

// ---- Uploads and registration ------------------------------------------------------------------

Result<std::string> filled_text(const Json& body, const char* field, std::size_t max_length) {
    // Missing, non-string and blank values all answer "is required"; the length limit counts
    // bytes, and the text is returned untrimmed.
    auto it = body.find(field);
    if (it == body.end() || !it->is_string())
        return bad_request(std::string(field) + " is required");
    std::string text = it->get<std::string>();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return bad_request(std::string(field) + " is required");
    if (text.size() > max_length)
        return bad_request(std::string(field) + " must be at most " + std::to_string(max_length) +
                           " characters");
    return text;
}

// A file name as the user's computer gave it: one name, no folders and no control characters.
Result<std::string> file_name(const std::string& field, const std::string& text) {
    // Bytes below 0x20, DEL, '/' and '\' are refused; bytes from 0x80 up pass, so UTF-8 names are
    // accepted.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return bad_request(field +
                               " must be a file name without folders or control characters");
    return text;
}

Outcome upload_url(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    auto name = query(ctx.req, "filename");
    // A name made only of spaces and tabs counts as missing; the length check comes before the
    // character check.
    if (!name || name->find_first_not_of(" \t") == std::string::npos)
        return bad_request("filename is required");
    if (name->size() > k_name_max)
        return bad_request("filename must be at most " + std::to_string(k_name_max) +
                           " characters");
    TAVRIN_TRY(file_name("filename", *name));
    auto type = query(ctx.req, "contentType");
    if (!type || type->empty()) return bad_request("contentType is required");
    if (!known_upload_content_type(*type))
        return bad_request("contentType " + *type +
                           " is not supported; upload image/jpeg, image/png, video/mp4 or "
                           "video/quicktime");
    // A port of 0 means the upload listener is not running, answered with 503 before any row is
    // written.
    int port = ctx.svc.upload_port.load();
    if (port == 0) return fail(503, "the upload service is not running");
    // The token becomes the last path segment; register_asset later accepts only a 32-hex-digit
    // segment there.
    std::string token = random_hex(16);
    std::string url = "https://127.0.0.1:" + std::to_string(port) + "/upload/" + token;
    // uploaded_at and asset_id are not written here; register_asset refuses the token until
    // uploaded_at is set, and again once asset_id is set.
    TAVRIN_TRY(ctx.svc.db->execute(
        "INSERT INTO ad_asset_uploads (token, org_id, account_id, file_name, content_type, "
        "upload_url, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {token, ctx.user().org_id, account, *name, *type, url, ctx.svc.now_ms()}));
    return Reply::of({{"uploadUrl", url}});
}

// Sub types an IMAGE asset may carry; VIDEO assets may carry only the one below.
constexpr const char* k_image_uses[] = {"PRODUCT_IMAGE", "LOGO", "LIFESTYLE_IMAGE", "OTHER_IMAGE"};
constexpr const char* k_video_uses[] = {"BACKGROUND_VIDEO"};

// The list must be a non-empty array of known names for the asset's kind, with no repeats; the
// order sent is kept. Example: ["LOGO", "LOGO"] answers 400 "lists LOGO twice", and a number in
// the list answers "may only hold".
Result<Json> sub_types(const Json& body, bool video) {
    auto it = body.find("assetSubTypeList");
    const std::string allowed =
        video ? "BACKGROUND_VIDEO" : "PRODUCT_IMAGE, LOGO, LIFESTYLE_IMAGE or OTHER_IMAGE";
    if (it == body.end() || !it->is_array() || it->empty())
        return bad_request("assetSubTypeList must list at least one of " + allowed);
    Json out = Json::array();
    for (const auto& entry : *it) {
        bool known = false;
        if (entry.is_string()) {
            auto text = entry.get<std::string>();
            if (video)
                known = std::find(std::begin(k_video_uses), std::end(k_video_uses), text) !=
                        std::end(k_video_uses);
            else
                known = std::find(std::begin(k_image_uses), std::end(k_image_uses), text) !=
                        std::end(k_image_uses);
        }
        if (!known)
            return bad_request(std::string("assetSubTypeList of ") +
                               (video ? "a video" : "an image") + " may only hold " + allowed);
        // This runs only for entries already known, so the entry is a string when its text is
        // read.
        if (std::find(out.begin(), out.end(), entry) != out.end())
            return bad_request("assetSubTypeList lists " + entry.get<std::string>() + " twice");
        out.push_back(entry);
    }
    return out;
}

// Zero width and height mean unknown; preview treats them that way.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The size stored in a PNG file's header; other files are measured by the platform later.
std::optional<PixelSize> png_size(const std::string& bytes) {
    // A PNG begins with an 8-byte signature, then the IHDR chunk whose type sits at bytes 12..15,
    // width at 16..19 and height at 20..23, so 24 bytes are needed.
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 || bytes.compare(12, 4, "IHDR"))
        return std::nullopt;
    // Big-endian read. Example: bytes 00 00 01 E0 give 480.
    auto be32 = [&](std::size_t at) {
        std::int64_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return PixelSize{be32(16), be32(20)};
}

// arrived comes from uploaded_at being set; asset_id is set once the upload is registered.
struct Upload {
    std::string token;
    std::string content_type;
    bool arrived = false;
    std::optional<std::string> asset_id;
};

// Every check that needs no upload row runs first: the account of the organisation, url, name,
// type, brand and sub types. Then, inside one transaction, the upload is looked up, the asset
// inserted and the upload marked as registered.
Outcome register_asset(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account = TAVRIN_TRY(filled_text(body, "accountId", 128));
    TAVRIN_TRY(account_json(ctx.svc, ctx.user().org_id, account));
    auto url = TAVRIN_TRY(filled_text(body, "url", k_url_max));
    auto name = TAVRIN_TRY(filled_text(body, "name", k_name_max));
    TAVRIN_TRY(file_name("name", name));
    auto type = TAVRIN_TRY(filled_text(body, "assetType", 16));
    if (type != "IMAGE" && type != "VIDEO") return bad_request("assetType must be IMAGE or VIDEO");
    bool video = type == "VIDEO";
    auto brand = TAVRIN_TRY(filled_text(body, "brandEntityId", 128));
    auto uses = TAVRIN_TRY(sub_types(body, video));
    // The brand must belong to a profile of this account; a count of 0 answers 400.
    auto brands = TAVRIN_TRY(ctx.svc.db->scalar(
        "SELECT COUNT(*) FROM brands b JOIN profiles p ON p.id = b.profile_id WHERE p.account_id "
        "= ? AND b.brand_entity_id = ?",
        {account, brand}));
    if (brands == 0)
        return bad_request("brandEntityId " + brand + " is not a brand of this account");

    static const std::regex form(
        R"(https://(?:127\.0\.0\.1|localhost):[0-9]{1,5}/upload/([0-9a-f]{32}))");
    std::smatch m;
    if (!std::regex_match(url, m, form))
        return bad_request("url is not an upload address issued by the asset library");
    const std::string token = m[1].str();

    // The upload lookup, the asset insert and the marking of the upload commit together; every
    // early return leaves before commit().
    Database::Transaction tx(*ctx.svc.db);
    auto upload = TAVRIN_TRY(ctx.svc.db->first<Upload>(
        "SELECT token, content_type, uploaded_at IS NOT NULL, asset_id FROM ad_asset_uploads "
        "WHERE token = ? AND account_id = ?",
        {token, account}, [](const Row& r) {
            return Upload{r.text(0), r.text(1), r.integer(2) != 0, r.optional_text(3)};
        }));
    // A token issued for another account gets the same 400 as one never issued.
    if (!upload) return bad_request("url is not an upload address issued for this account");
    if (!upload->arrived)
        return conflict(
            "the file has not arrived at this upload address; upload it before "
            "registering the asset");
    if (upload->asset_id)
        return conflict("this upload is already registered as asset " + *upload->asset_id);
    // A prefix test on the stored content type. Example: video/mp4 registered as IMAGE answers
    // 400.
    bool video_file = upload->content_type.rfind("video/", 0) == 0;
    if (video_file != video)
        return bad_request("assetType " + type + " does not match the uploaded file (" +
                           upload->content_type + ")");

    std::optional<PixelSize> size;
    // Only PNG files are measured, from the first 24 stored bytes; a header that does not parse
    // leaves the size unknown and the width and height NULL.
    if (upload->content_type == "image/png") {
        auto head = TAVRIN_TRY(ctx.svc.db->first<std::string>(
            "SELECT substr(bytes, 1, 24) FROM ad_asset_uploads WHERE token = ?", {token},
            [](const Row& r) { return r.bytes(0); }));
        if (head) size = png_size(*head);
    }
    // A scripted registration passes the upload but fails the Sponsored Brands checks once
    // processing ends.
    bool fails = ctx.svc.uploads.take_failed_spec_check();
    std::int64_t now = ctx.svc.now_ms();
    std::string asset_id = "amzn1.assetlibrary.asset1." + random_hex(16);
    const std::string version = "version_v1";
    // The asset starts as PROCESSING; outcome holds the status it reaches at ready_at, which is
    // now plus k_asset_processing_ms, and asset_row reports that change as time passes.
    TAVRIN_TRY(ctx.svc.db->execute(
        "INSERT INTO ad_assets (account_id, asset_id, asset_type, name, url, width, height, "
        "status, outcome, failed_checks, ready_at, brand_entity_id, sub_types, version_id, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'PROCESSING', ?, ?, ?, ?, ?, ?, ?)",
        {account, asset_id, type, name, url, size ? SqlValue(size->width) : SqlValue(nullptr),
         size ? SqlValue(size->height) : SqlValue(nullptr),
         std::string(fails ? "FAILED" : "ACTIVE"),
         std::string(fails ? R"(["SPONSORED_BRANDS"])" : "[]"), now + k_asset_processing_ms, brand,
         uses.dump(), version, now}));
    // Marking the upload makes a second registration of the same address answer 409.
    TAVRIN_TRY(ctx.svc.db->execute("UPDATE ad_asset_uploads SET asset_id = ? WHERE token = ?",
                                   {asset_id, token}));
    TAVRIN_TRY(tx.commit());
    // Written after commit, so only registrations that were stored are audited.
    audit(ctx.svc, &ctx.user(), "asset.register", "asset:" + asset_id,
          {{"accountId", account}, {"name", name}, {"assetType", type}, {"brandEntityId", brand}});
    // Every new asset starts at version "version_v1".
    return Reply::of({{"assetId", asset_id}, {"versionId", version}});
}

// ---- Pictures ---------------------------------------------------------------------------------

// A calm two-colour picture in the proportions of the seeded record, so that galleries show
// something of the right shape.
Outcome preview(RequestContext& ctx) {
    const std::string id = ctx.param(1);
    // The id is looked up among platform assets and local creatives alike, and the first row
    // returned gives the size; NULL sizes read as 0.
    auto size = TAVRIN_TRY(ctx.svc.db->first<PixelSize>(
        "SELECT COALESCE(width, 0), COALESCE(height, 0) FROM ad_assets WHERE asset_id = ?1 UNION "
        "ALL SELECT COALESCE(width_px, 0), COALESCE(height_px, 0) FROM ad_local_creatives WHERE "
        "id = ?1",
        {id}, [](const Row& r) {
            return PixelSize{r.integer(0), r.integer(1)};
        }));
    if (!size) return not_found("no picture " + id);
    // Width and height fall back separately, to 16 and 9. Example: 0 by 0 draws a 16:9 shape, but
    // 0 by 500 gives a tall one.
    double w = size->width > 0 ? static_cast<double>(size->width) : 16;
    double h = size->height > 0 ? static_cast<double>(size->height) : 9;
    // The longer side becomes 240 px. Example: 1200 by 628 scales by 0.2 to 240 by 125.
    double scale = 240.0 / std::max(w, h);
    Picture p;
    // At least 8 px per side, so 10000 by 100 gives 240 by 8 rather than 240 by 2.
    p.width = std::max(8, static_cast<int>(w * scale));
    p.height = std::max(8, static_cast<int>(h * scale));
    std::uint64_t seed = 1469598103934665603ULL;
    // Each byte of the id is mixed into a 64-bit seed by xor and a wrapping multiply, so one id
    // always gets the same colours.
    for (unsigned char c : id) seed = (seed ^ c) * 1099511628211ULL;
    // Seven bits of the seed plus 0x60 give a channel from 96 to 223, a mid tone.
    auto channel = [&](int shift) { return static_cast<int>((seed >> shift) & 0x7f) + 0x60; };
    int r0 = channel(0), g0 = channel(8), b0 = channel(16);
    p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // The middle half of each axis is a lighter box; outside it the colour darkens from 0
            // at the top to nearly -40 at the bottom.
            bool inner =
                x > p.width / 4 && x < p.width * 3 / 4 && y > p.height / 4 && y < p.height * 3 / 4;
            int shade = inner ? 40 : -y * 40 / p.height;
            auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                       static_cast<std::size_t>(x)) *
                      3;
            // Clamping matters at the bright end: a channel of 223 inside the box reaches 263,
            // stored as 255.
            p.rgb[at] = static_cast<std::uint8_t>(std::clamp(r0 + shade, 0, 255));
            p.rgb[at + 1] = static_cast<std::uint8_t>(std::clamp(g0 + shade, 0, 255));
            p.rgb[at + 2] = static_cast<std::uint8_t>(std::clamp(b0 + shade, 0, 255));
        }
    }
    // The picture depends only on the id and the stored size, so browsers may keep it for a day.
    ctx.res.set_header("Cache-Control", "public, max-age=86400, immutable");
    return Reply::text(encode_png(p), "image/png");
}

// ---- Control ----------------------------------------------------------------------------------

Outcome add_upload_outcome(RequestContext& ctx) {
    // Registered without bad_input_as_400, so field mistakes here answer 422.
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto text = TAVRIN_TRY(required_string(body, "outcome", 32));
    auto outcome = parse_upload_outcome(text);
    // Any outcome text that parse_upload_outcome does not accept answers 422 listing the three
    // accepted names.
    if (!outcome) return unprocessable("outcome must be forbidden, stall or failedSpecCheck");
    UploadRule rule;
    rule.outcome = *outcome;
    auto count = TAVRIN_TRY(optional_integer(body, "count", 1, 10000));
    // count runs from 1 to 10000 and defaults to 1.
    rule.remaining = count.value_or(1);
    auto stall = TAVRIN_TRY(optional_integer(body, "stallSeconds", 1, 3600));
    // Seconds become milliseconds, e.g. 5 gives 5000; without stallSeconds, stall_ms keeps
    // UploadRule's default.
    if (stall) rule.stall_ms = *stall * 1000;
    ctx.svc.uploads.add(rule);
    // The reply lists every rule held after the addition, not only the new one.
    return Reply::of({{"outcomes", ctx.svc.uploads.list()}});
}

Outcome list_upload_outcomes(RequestContext& ctx) {
    return Reply::of({{"outcomes", ctx.svc.uploads.list()}});
}

Outcome clear_upload_outcomes(RequestContext& ctx) {
    // The reply is an empty list without reading the rules again.
    ctx.svc.uploads.clear();
    return Reply::of({{"outcomes", Json::array()}});
}

}  // namespace

void register_asset_routes(Router& r) {
    // Scope lists for the routes below; reading local creatives also takes the asset read scope.
    const Scopes local_read{"ads:creative:read", "ads:creative:manage", "ads:asset:read"};
    const Scopes local_manage{"ads:creative:manage"};
    const Scopes asset_read{"ads:asset:read", "ads:asset:manage"};
    const Scopes asset_manage{"ads:asset:manage"};
    r.get("/ads/creatives", Access::signed_in, bad_input_as_400(list_local), local_read);
    r.get("/ads/creatives/assets", Access::signed_in, bad_input_as_400(list_assets), asset_read);
    r.get("/ads/creatives/assets/by-brand/([^/]+)", Access::signed_in,
          bad_input_as_400(brand_logos), {"ads:asset:read", "ads:asset:manage", "ads:store:read"});
    r.get("/ads/creatives/assets/([^/]+)", Access::signed_in, bad_input_as_400(get_asset),
          asset_read);
    r.post("/ads/creatives/assets/register", Access::signed_in, bad_input_as_400(register_asset),
           asset_manage);
    r.get("/ads/creatives/media/upload-url", Access::signed_in, bad_input_as_400(upload_url),
          asset_manage);
    // Pictures are fetched by image elements, which send no credentials.
    r.get("/ads/creatives/media/previews/([^/]+)\\.png", Access::open, preview);
    r.patch("/ads/creatives/([^/]+)", Access::signed_in, bad_input_as_400(update_local),
            local_manage);
    r.del("/ads/creatives/([^/]+)", Access::signed_in, bad_input_as_400(delete_local),
          local_manage);
}

void register_asset_control_routes(Router& r) {
    // Open and unwrapped: anyone who can reach the server can add, list or clear upload rules, and
    // input mistakes answer 422.
    r.get("/uploads/outcomes", Access::open, list_upload_outcomes);
    r.post("/uploads/outcomes", Access::open, add_upload_outcome);
    r.del("/uploads/outcomes", Access::open, clear_upload_outcomes);
}

}  // namespace sandbox
