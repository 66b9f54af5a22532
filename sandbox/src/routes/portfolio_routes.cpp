// Portfolios: the list per ad account, their campaigns by ad type, create and edit with a
// budget policy, and moves of campaigns between portfolios. Every change must be confirmed and
// carries a request id; a repeated request id is answered with the first attempt's outcome.
#include "sandbox/ad_changes.hpp"
#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/portfolios.hpp"

namespace sandbox {
namespace {

// Handlers for portfolio reads and changes, and the registrations that bind them to paths and
// scopes. Reads take the account from the accountId query. Each change first passes through
// submission_of, which parses the body, checks that the caller owns the account, and demands
// confirmation and a request id. The handler then validates its own fields, and only after that
// runs the store call inside once_per_request_key under an operation label. Validation errors
// therefore return before the keyed step is reached.
constexpr std::size_t k_max_request_id = 64;
// Upper bound on items in one move. The refusal message repeats this number, so both must change
// together.
constexpr std::size_t k_max_move_items = 500;

// The read routes accept the manage scope as well as the read scope.
const Scopes k_read = {"ads:portfolio:read", "ads:portfolio:manage"};
const Scopes k_manage = {"ads:portfolio:manage"};

// A missing or empty accountId is refused. Otherwise the result is the id of the account that
// owned_account resolves, not the raw query text.
Result<std::string> account_param(RequestContext& ctx) {
    auto account = query(ctx.req, "accountId");
    if (!account || account->empty()) return unprocessable("accountId is required");
    auto owned = TAVRIN_TRY(owned_account(ctx, *account));
    return owned.id;
}

struct Submission {
    Json body;
    std::string account;
    std::string request_id;
};

// The parts every change shares: the account it is made in, the tick and the request id.
Result<Submission> submission_of(RequestContext& ctx) {
    Submission s;
    s.body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto account = TAVRIN_TRY(required_string(s.body, "accountId", 128));
    // Ownership is checked before confirmation, so an account the caller does not own is refused
    // even on an unconfirmed change.
    s.account = TAVRIN_TRY(owned_account(ctx, account)).id;
    auto confirmed = TAVRIN_TRY(optional_bool(s.body, "confirmed"));
    // An absent confirmed and confirmed: false are refused alike.
    if (!confirmed || !*confirmed)
        return unprocessable("the change must be confirmed (confirmed: true)");
    s.request_id = TAVRIN_TRY(required_string(s.body, "requestId", k_max_request_id));
    // The request id may be up to 64 characters but never empty, so each key passed to
    // once_per_request_key has text.
    if (s.request_id.empty()) return unprocessable("requestId must not be empty");
    return s;
}

Outcome get_portfolios(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    return Reply::of(TAVRIN_TRY(list_portfolios(ctx.svc, account)));
}

Outcome get_campaigns(RequestContext& ctx) {
    auto account = TAVRIN_TRY(account_param(ctx));
    return Reply::of(TAVRIN_TRY(list_portfolio_campaigns(ctx.svc, account)));
}

Outcome post_portfolio(RequestContext& ctx) {
    auto s = TAVRIN_TRY(submission_of(ctx));
    auto fields = TAVRIN_TRY(portfolio_fields(s.body));
    // The request id serves as the replay key under the label portfolio-create and is also passed
    // to create_portfolio. Success answers 201.
    return once_per_request_key(ctx.svc, ctx.user(), s.request_id, "portfolio-create", [&]() -> Outcome {
        auto made = TAVRIN_TRY(create_portfolio(ctx.svc, ctx.user(), s.account, fields,
                                                std::optional(s.request_id)));
        return Outcome(Reply::of(std::move(made), 201));
    });
}

Outcome patch_portfolio(RequestContext& ctx) {
    // The path id is parsed before the body is read, so an unparsable id answers not found without
    // any other checks.
    auto id = parse_portfolio_id(ctx.param(1));
    if (!id) return not_found("no portfolio " + ctx.param(1));
    auto s = TAVRIN_TRY(submission_of(ctx));
    auto fields = TAVRIN_TRY(portfolio_fields(s.body));
    auto expected = TAVRIN_TRY(optional_string(s.body, "expectedVersion", 64));
    return once_per_request_key(
        ctx.svc, ctx.user(), s.request_id, "portfolio-edit:" + portfolio_public_id(*id), [&]() -> Outcome {
            auto changed = TAVRIN_TRY(edit_portfolio(ctx.svc, ctx.user(), s.account, *id, expected,
                                                     fields, std::optional(s.request_id)));
            return Outcome(Reply::of(std::move(changed)));
        });
}

// An absent field and JSON null both give no text. A number, or a string longer than 64
// characters, is refused; for example, {"portfolioId": 5}.
Result<std::optional<std::string>> nullable_text(const Json& object, const char* field) {
    auto it = object.find(field);
    if (it == object.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string() || it->get_ref<const std::string&>().size() > 64)
        return unprocessable(std::string(field) + " must be a portfolio id or null");
    return std::optional(it->get<std::string>());
}

Result<std::optional<std::int64_t>> portfolio_or_none(const std::optional<std::string>& text,
                                                      const char* field) {
    // An empty string counts as no portfolio, the same as null or a missing field. Any other text
    // must parse as a portfolio id.
    if (!text || text->empty()) return std::optional<std::int64_t>();
    auto id = parse_portfolio_id(*text);
    if (!id) return unprocessable(std::string(field) + " " + *text + " is not a portfolio id");
    return id;
}

Outcome post_move(RequestContext& ctx) {
    // Besides the route's portfolio scope, a move needs ads:campaign:manage, and this is checked
    // before the body is read.
    TAVRIN_TRY(require_scope(ctx.user(), {"ads:campaign:manage"}));
    auto s = TAVRIN_TRY(submission_of(ctx));
    auto destination_text = TAVRIN_TRY(nullable_text(s.body, "portfolioId"));
    auto destination = TAVRIN_TRY(portfolio_or_none(destination_text, "portfolioId"));
    auto list = s.body.find("items");
    if (list == s.body.end() || !list->is_array() || list->empty())
        return unprocessable("items must list at least one campaign");
    if (list->size() > k_max_move_items)
        return unprocessable("items may list at most 500 campaigns");
    std::vector<PortfolioMoveItem> items;
    // Items are checked in turn, and the first bad one refuses the whole request before
    // once_per_request_key or any move runs.
    for (const Json& entry : *list) {
        if (!entry.is_object()) return unprocessable("each item must be an object");
        PortfolioMoveItem item;
        item.type = TAVRIN_TRY(required_string(entry, "type", 8));
        item.campaign_id = TAVRIN_TRY(required_string(entry, "campaignId", 64));
        auto expected = TAVRIN_TRY(nullable_text(entry, "expectedPortfolioId"));
        item.expected_portfolio = TAVRIN_TRY(portfolio_or_none(expected, "expectedPortfolioId"));
        items.push_back(std::move(item));
    }
    return once_per_request_key(ctx.svc, ctx.user(), s.request_id, "portfolio-move", [&]() -> Outcome {
        auto moved = TAVRIN_TRY(move_portfolio_campaigns(ctx.svc, ctx.user(), s.account,
                                                         destination, items,
                                                         std::optional(s.request_id)));
        return Outcome(Reply::of(std::move(moved)));
    });
}

Outcome script_listing_error(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto type = TAVRIN_TRY(required_string(body, "type", 8));
    auto message = TAVRIN_TRY(optional_string(body, "message", 500));
    // An open route with no sign-in. The reply's failing is true exactly when the body carried a
    // message.
    TAVRIN_TRY(script_portfolio_listing_error(ctx.svc, type, message));
    return Reply::of({{"type", type}, {"failing", message.has_value()}});
}

}  // namespace

void register_portfolio_routes(Router& r) {
    r.get("/ads/portfolios", Access::signed_in, get_portfolios, k_read);
    r.get("/ads/portfolios/campaigns", Access::signed_in, get_campaigns, k_read);
    r.post("/ads/portfolios/move-campaigns", Access::signed_in, post_move, k_manage);
    r.post("/ads/portfolios", Access::signed_in, post_portfolio, k_manage);
    // k_segment supplies the path pattern whose first capture patch_portfolio reads as
    // ctx.param(1).
    r.patch(std::string("/ads/portfolios/") + k_segment, Access::signed_in, patch_portfolio,
            k_manage);
}

void register_portfolio_control_routes(Router& r) {
    r.post("/portfolios/listing-errors", Access::open, script_listing_error);
}

}  // namespace sandbox
