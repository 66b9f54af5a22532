// The signed-in user and the avatar.
#include <algorithm>

#include "sandbox/audit.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/directory.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// 2 MiB, which is 2,097,152 bytes, compared with the raw size of the uploaded content.
constexpr std::size_t k_max_avatar_bytes = 2 * 1024 * 1024;

// Reads the stored user row, so display name, avatar and scopes reflect the database. The company
// fields appear only when the organization is still found.
Outcome me(RequestContext& ctx) {
    auto user = TAVRIN_TRY(find_user_by_id(ctx.svc, ctx.user().user_id));
    if (!user) return not_found("the user no longer exists");
    auto org = TAVRIN_TRY(find_organization_by_id(ctx.svc, user->org_id));
    const auto& u = *user;
    Json out{{"id", u.id},
             {"username", u.username},
             {"displayName", u.display_name},
             {"email", u.email},
             {"avatarUrl", u.avatar_url ? Json(*u.avatar_url) : Json(nullptr)},
             {"orgId", u.org_id},
             {"scopes", u.scopes}};
    if (org) {
        out["companyName"] = org->name;
        out["companySlug"] = org->slug;
    }
    return Reply::of(out);
}

// The image type by its first bytes; the declared type of an upload is not trusted.
std::optional<std::string> sniff_image(const std::string& bytes) {
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xff\xd8\xff") == 0) return "image/jpeg";
    // For WebP only the RIFF tag at offset 0 and WEBP at offset 8 are compared; bytes 4 to 7 are
    // not examined.
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0)
        return "image/webp";
    if (bytes.size() >= 6 &&
        (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0)) {
        return "image/gif";
    }
    return std::nullopt;
}

// how completes the audit action, giving "user.avatar.upload" or "user.avatar.preset".
Outcome set_avatar_url(RequestContext& ctx, const std::string& url, const std::string& how) {
    TAVRIN_TRY(ctx.svc.db->execute("UPDATE users SET avatar_url = ? WHERE id = ?",
                                   {url, ctx.user().user_id}));
    audit(ctx.svc, &ctx.user(), "user.avatar." + how, "user:" + ctx.user().user_id,
          {{"avatarUrl", url}});
    return Reply::of({{"avatarUrl", url}});
}

// Checks run in this order: multipart form, file field, non-empty content, size limit (413), then
// the sniffed type. The stored type is the sniffed one, never the declared one.
Outcome upload_avatar(RequestContext& ctx) {
    if (!ctx.req.is_multipart_form_data())
        return bad_request("upload the image as multipart form data");
    if (!ctx.req.has_file("file")) return unprocessable("the form needs a file field named file");
    auto file = ctx.req.get_file_value("file");
    if (file.content.empty()) return unprocessable("the uploaded file is empty");
    if (file.content.size() > k_max_avatar_bytes)
        return fail(413, "the avatar image must not exceed 2 MB");
    auto type = sniff_image(file.content);
    if (!type) return unprocessable("the avatar must be a PNG, JPEG, WebP or GIF image");
    std::string id = random_hex(12);
    TAVRIN_TRY(ctx.svc.db->execute(
        "INSERT INTO avatars (id, user_id, content_type, bytes, created_at) VALUES (?, ?, ?, ?, ?)",
        {id, ctx.user().user_id, *type, Blob{file.content}, ctx.svc.now_ms()}));
    return set_avatar_url(ctx, ctx.svc.public_origin(ctx.req) + "/api/v1/users/avatars/" + id,
                          "upload");
}

Outcome preset_avatar(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto url = TAVRIN_TRY(required_string(body, "presetUrl", 2048));
    // Any https address, or one of this service's own preset images (served over plain http).
    bool own_preset = url.rfind(ctx.svc.public_origin(ctx.req) + "/9.x/", 0) == 0;
    if (url.rfind("https://", 0) != 0 && !own_preset) {
        return unprocessable(
            "presetUrl must be an https address or one of the service's preset images");
    }
    return set_avatar_url(ctx, url, "preset");
}

Outcome avatar_image(RequestContext& ctx) {
    struct Image {
        std::string type;
        std::string bytes;
    };
    auto found = TAVRIN_TRY(ctx.svc.db->first<Image>(
        "SELECT content_type, bytes FROM avatars WHERE id = ?", {ctx.param(1)}, [](const Row& r) {
            return Image{r.text(0), r.bytes(1)};
        }));
    if (!found) return not_found("no such avatar");
    // The bytes for an id are written once, by upload_avatar, and the reply may be cached for
    // 86400 seconds, one day.
    ctx.res.set_header("Cache-Control", "public, max-age=86400, immutable");
    return Reply::text(std::move(found->bytes), found->type);
}

}  // namespace

void register_user_routes(Router& r) {
    r.get("/users/me", Access::signed_in, me);
    r.post("/users/me/avatar", Access::signed_in, upload_avatar);
    r.post("/users/me/avatar/preset", Access::signed_in, preset_avatar);
    // Images are addressed by unguessable ids so that an <img> can load them without a token.
    r.get("/users/avatars/([0-9a-f]{24})", Access::open, avatar_image);
}

}  // namespace sandbox
