// Product access and the release train.
#include "sandbox/audit.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// Two handlers and the function that binds them to paths: one answers whether the signed-in user
// may use the product named in the path, the other returns a channel's release train with its
// components. The access check reads only the principal's permissions. The release train comes
// from two tables keyed by channel.
Outcome product_access(RequestContext& ctx) {
    std::string product = ctx.param(1);
    const Principal& who = ctx.user();
    // The launcher is open to every signed-in user. Any other product needs platform:admin or its
    // own read permission; for example, product "editor" needs "launcher:editor:read".
    bool authorized = product == "launcher" || who.has("platform:admin") ||
                      who.has("launcher:" + product + ":read");
    Json out{{"productId", product}, {"authorized", authorized}};
    if (!authorized) {
        // A refusal returns the same body plus a message, with status 403.
        out["message"] = "this account is not authorized to use " + product;
        return Reply::of(out, 403);
    }
    return Reply::of(out);
}

Outcome release_train(RequestContext& ctx) {
    std::string channel = query(ctx.req, "channel").value_or("stable");
    // An empty channel parameter falls back to stable, the same as a missing one.
    if (channel.empty()) channel = "stable";
    auto train = TAVRIN_TRY(
        ctx.svc.db->first<std::string>("SELECT train FROM release_trains WHERE channel = ?",
                                       {channel}, [](const Row& r) { return r.text(0); }));
    if (!train) return not_found("no release train on channel " + channel);
    Json components = Json::array();
    TAVRIN_TRY(
        ctx.svc.db->each("SELECT component, component_type, version, min_version, enforcement FROM "
                         "release_components "
                         "WHERE channel = ? ORDER BY position",
                         {channel}, [&](const Row& rw) {
                             Json c{{"component", rw.text(0)},
                                    {"componentType", rw.text(1)},
                                    {"version", rw.text(2)},
                                    {"enforcement", rw.text(4)}};
                             if (!rw.is_null(3)) c["minVersion"] = rw.text(3);
                             components.push_back(std::move(c));
                         }));
    return Reply::of(
        {{"train", *train}, {"channel", channel}, {"components", std::move(components)}});
}

}  // namespace

void register_platform_routes(Router& r) {
    r.get("/platform/products/([^/]+)/access", Access::signed_in, product_access);
    // Release information is public: the launcher and start scripts read it before anyone signs in.
    r.get("/platform/release-train/current", Access::open, release_train);
}

}  // namespace sandbox
