/*
 * Lists the ad accounts of the caller's organization, each with its shop's name, in the accounts'
 * position order. Each account is then overlaid with its monitoring state, which can withdraw the
 * currency or the shown time zone. fill_facts is then run on it, and any failure other than status
 * 404 ends the whole listing.
 */
#include "sandbox/shop_accounts.hpp"

#include "sandbox/ad_facts.hpp"

namespace sandbox {

Result<std::vector<ShopAccount>> shop_accounts(RequestContext& ctx) {
    std::vector<ShopAccount> out;
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT a.id, a.account_name, s.shop_name, a.profile_id, a.timezone, a.currency_code "
        "FROM ad_accounts a JOIN shops s ON s.id = a.shop_id WHERE a.org_id = ? "
        "ORDER BY a.position",
        {ctx.user().org_id}, [&](const Row& r) {
            ShopAccount a;
            a.id = r.text(0);
            a.name = r.text(1);
            a.shop_name = r.text(2);
            a.profile_id = r.text(3);
            a.timezone = r.text(4);
            // An empty currency column leaves currency unset, and an empty timezone leaves
            // shown_timezone unset. The reset calls below can clear them again.
            if (!r.text(5).empty()) a.currency = r.text(5);
            if (!r.text(4).empty()) a.shown_timezone = r.text(4);
            out.push_back(std::move(a));
        }));
    for (auto& a : out) {
        a.script = ctx.svc.monitoring.get(a.id);
        if (a.script.currency_unknown) a.currency.reset();
        if (a.script.today_status == "unknown_timezone") a.shown_timezone.reset();
        // A 404 from fill_facts is passed over, so an account it has nothing for still appears in
        // the list.
        if (auto r = fill_facts(*ctx.svc.db, a.id, ctx.svc.now_ms()); !r && r.error().status != 404)
            return fail(r.error());
    }
    return out;
}

}  // namespace sandbox
