// Budget proposals put into effect: a preview reads the campaign's current budget, an execution
// changes it as source `ai` after checking that the preview still holds, and a reconciliation reads
// it again when the platform left the outcome open.
#include <cstdio>

#include "sandbox/ads_routes.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/insights.hpp"

namespace sandbox {
namespace {

// A preview holds for a few minutes of the service clock.
constexpr std::int64_t k_preview_ttl_ms = 5 * 60'000;
// The most executions list_ai_executions returns for one campaign.
constexpr std::int64_t k_history_limit = 50;

// One stored preview. before is the campaign budget read when the preview was made, and amount is
// the requested budget, both in micros. hash is the value the caller must send back to execute.
struct Preview {
    std::string id;
    std::string account_id;
    std::int64_t campaign_id = 0;
    std::string campaign_name;
    std::int64_t before = 0;
    std::int64_t amount = 0;
    std::string currency;
    std::string hash;
    std::int64_t expires_at = 0;
};

// The nine columns are in the order preview_of reads them, starting at index 0.
constexpr const char* k_preview_columns =
    "SELECT p.id, p.account_id, p.campaign_id, p.campaign_name, p.before_micros, p.amount_micros, "
    "p.currency, p.hash, p.expires_at FROM ad_ai_previews p ";

// first shifts every index, so the same mapper also reads the preview columns that follow the six
// execution columns (first = 6).
Preview preview_of(const Row& r, int first = 0) {
    return {r.text(first),     r.text(first + 1),    r.integer(first + 2),
            r.text(first + 3), r.integer(first + 4), r.integer(first + 5),
            r.text(first + 6), r.text(first + 7),    r.integer(first + 8)};
}

// The campaign appears by its public id both at the top level and in the action, and money is
// converted from micros to amounts.
Json preview_json(const Preview& p) {
    std::string campaign = public_id(EntityKind::campaign, p.campaign_id);
    return {
        {"previewId", p.id},
        {"hash", p.hash},
        {"campaignId", campaign},
        {"campaignName", p.campaign_name},
        {"before", {{"budgetAmount", money_amount(p.before)}}},
        {"action",
         {{"campaignId", campaign}, {"amount", money_amount(p.amount)}, {"currency", p.currency}}},
        {"expiresAt", iso8601(p.expires_at)}};
}

// The hash covers everything the person approves, so an altered preview cannot be executed.
std::string hash_of(const Preview& p) {
    // The content uses the numeric campaign id and micros rather than the public id and display
    // amounts. The campaign name and account id are not part of it.
    Json content{{"previewId", p.id},  {"campaignId", p.campaign_id}, {"before", p.before},
                 {"amount", p.amount}, {"currency", p.currency},      {"expiresAt", p.expires_at}};
    // The JSON text is passed to hmac_sha256, and the digest is base64url-encoded so it can be
    // sent back as plain text.
    return base64url_encode(hmac_sha256("ai-action-preview", content.dump()));
}

// JPY is printed with no decimals and other currencies with two. For example, 12.25 in USD prints
// "12.25 USD", and 1500 in JPY prints "1500 JPY".
std::string money_text(std::int64_t micros, const std::string& currency) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f %s", currency == "JPY" ? 0 : 2,
                  money_from_micros(micros), currency.c_str());
    return text;
}

struct Budget {
    std::string name;
    std::string state;
    std::int64_t micros = 0;
};

// The organization check goes through the account join, so a campaign of another organization
// reads as absent.
Result<std::optional<Budget>> current_budget(App& a, const Principal& who, std::int64_t id) {
    return a.db->first<Budget>(
        "SELECT c.name, c.state, c.budget_micros FROM ad_campaigns c JOIN ad_accounts a ON a.id = "
        "c.account_id WHERE c.id = ? AND a.org_id = ?",
        {id, who.org_id}, [](const Row& r) {
            return Budget{r.text(0), r.text(1), r.integer(2)};
        });
}

// Execution columns sit at indexes 0 to 5, followed by the nine preview columns that preview_of(r,
// 6) reads.
constexpr const char* k_execution_columns =
    "SELECT e.id, e.status, e.message, e.created_at, e.observed_micros, e.reconciled_at, p.id, "
    "p.account_id, p.campaign_id, p.campaign_name, p.before_micros, p.amount_micros, p.currency, "
    "p.hash, p.expires_at FROM ad_ai_executions e JOIN ad_ai_previews p ON p.id = e.preview_id ";

// The stored hash is removed from the embedded preview, so execution answers never carry it.
// message, observed and reconciledAt are added only when their columns are not null.
Json execution_json(const Row& r) {
    Preview p = preview_of(r, 6);
    Json preview = preview_json(p);
    preview.erase("hash");
    Json out{{"executionId", r.text(0)},
             {"status", r.text(1)},
             {"createdAt", iso8601(r.integer(3))},
             {"campaignId", public_id(EntityKind::campaign, p.campaign_id)},
             {"preview", std::move(preview)}};
    if (!r.is_null(2)) out["message"] = r.text(2);
    if (!r.is_null(4)) out["observed"] = {{"budgetAmount", money_amount(r.integer(4))}};
    if (!r.is_null(5)) out["reconciledAt"] = iso8601(r.integer(5));
    return out;
}

Result<Json> load_execution(App& a, const std::string& id) {
    auto found = TAVRIN_TRY(a.db->first<Json>(std::string(k_execution_columns) + "WHERE e.id = ?",
                                              {id}, execution_json));
    if (!found) return not_found("no AI execution " + id);
    return std::move(*found);
}

// preview_id is UNIQUE in ad_ai_executions, so at most one row can match.
Result<std::optional<std::string>> execution_of_preview(App& a, const std::string& preview_id) {
    return a.db->first<std::string>("SELECT id FROM ad_ai_executions WHERE preview_id = ?",
                                    {preview_id}, [](const Row& r) { return r.text(0); });
}

// Why a preview can no longer be executed, if it cannot.
Result<std::optional<std::string>> refusal_of(App& a, const Principal& who, const Preview& p) {
    // The checks run in a fixed order: expiry, campaign gone, archived, budget changed. The first
    // that applies gives the message, and an empty optional means the preview may run.
    if (a.now_ms() >= p.expires_at) {
        return std::optional<std::string>("The preview expired at " + iso8601(p.expires_at) +
                                          "; read the platform and preview again.");
    }
    auto budget = TAVRIN_TRY(current_budget(a, who, p.campaign_id));
    if (!budget) return std::optional<std::string>("The campaign no longer exists.");
    if (budget->state == "archived")
        return std::optional<std::string>("The campaign is archived and cannot change.");
    // Any change counts, even one to the proposed amount. For example, a preview made at 10.00
    // toward 12.00 is refused once the platform already shows 12.00.
    if (budget->micros != p.before) {
        return std::optional<std::string>(
            "The platform's daily budget changed from " + money_text(p.before, p.currency) +
            " to " + money_text(budget->micros, p.currency) +
            " since the preview; read the platform and preview again.");
    }
    return std::optional<std::string>();
}

// A success the platform has not confirmed stays pending, so it can be reconciled later. Any
// status string other than the three named also maps to succeeded.
std::string status_of(const ItemOutcome& out) {
    if (out.status == "unknown") return "unknown";
    if (out.status == "failed") return "rejected";
    if (out.status == "succeeded" && !out.platform_confirmed) return "pending";
    return "succeeded";
}

}  // namespace

// Finds the caller's analysis and the proposal by id, re-reads the campaign's current budget, and
// stores a preview bound to that budget with a five-minute expiry.
Result<Json> preview_proposal(App& a, const Principal& who, const std::string& insight_id,
                              const std::string& proposal_id) {
    struct Insight {
        std::string account_id;
        std::string proposals;
        std::string currency;
        std::int64_t expires_at = 0;
    };
    auto insight = TAVRIN_TRY(a.db->first<Insight>(
        "SELECT account_id, proposals, currency, expires_at FROM ad_insights WHERE id = ? AND "
        "org_id = ? AND user_id = ?",
        {insight_id, who.org_id, who.user_id}, [](const Row& r) {
            return Insight{r.text(0), r.text(1), r.text(2), r.integer(3)};
        }));
    if (!insight) return not_found("no analysis " + insight_id);
    const std::int64_t now = a.now_ms();
    if (now >= insight->expires_at)
        return conflict("The analysis " + insight_id + " has expired; run it again.");
    // The parse does not throw. Malformed stored text yields a discarded value that is not an
    // array, which ends in not_found.
    Json proposals = Json::parse(insight->proposals, nullptr, false);
    const Json* proposal = nullptr;
    if (proposals.is_array()) {
        for (const Json& p : proposals) {
            // There is no break, so if two proposals share an id, the last one wins.
            if (p.value("id", "") == proposal_id) proposal = &p;
        }
    }
    if (!proposal)
        return not_found("no proposal " + proposal_id + " in the analysis " + insight_id);
    const Json& action = (*proposal)["action"];
    auto campaign = parse_public_id(EntityKind::campaign, action.value("campaignId", ""));
    // A missing amount defaults to 0.0. The result is only checked for presence, not range.
    auto amount = micros_from_money(action.value("amount", 0.0));
    // Proposals come from the service's own stored analysis, so an unreadable one is reported as
    // an internal error.
    if (!campaign || !amount)
        return internal_error("the proposal " + proposal_id + " is malformed");
    auto budget = TAVRIN_TRY(current_budget(a, who, *campaign));
    if (!budget) return not_found("no campaign " + action.value("campaignId", ""));
    if (budget->state == "archived")
        return conflict("The campaign " + action.value("campaignId", "") +
                        " is archived and cannot change.");

    Preview p;
    p.id = "aip-" + random_hex(8);
    p.account_id = insight->account_id;
    p.campaign_id = *campaign;
    p.campaign_name = budget->name;
    // before is the budget as read now, not as the analysis saw it. This is the value refusal_of
    // later compares against.
    p.before = budget->micros;
    p.amount = *amount;
    p.currency = insight->currency;
    p.expires_at = now + k_preview_ttl_ms;
    // The hash is set only after every field it covers has its final value.
    p.hash = hash_of(p);
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO ad_ai_previews (id, insight_id, proposal_id, org_id, user_id, account_id, "
        "campaign_id, campaign_name, before_micros, amount_micros, currency, hash, created_at, "
        "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {p.id, insight_id, proposal_id, who.org_id, who.user_id, p.account_id, p.campaign_id,
         p.campaign_name, p.before, p.amount, p.currency, p.hash, now, p.expires_at}));
    return preview_json(p);
}

// Loads the caller's own preview, checks the hash, answers an existing execution if there is one,
// then claims a row. The platform is called only when no refusal applies.
Result<Json> execute_preview(App& a, const Principal& who, const std::string& preview_id,
                             const std::string& hash) {
    auto found = TAVRIN_TRY(a.db->first<Preview>(
        std::string(k_preview_columns) + "WHERE p.id = ? AND p.org_id = ? AND p.user_id = ?",
        {preview_id, who.org_id, who.user_id}, [](const Row& r) { return preview_of(r); }));
    if (!found) return not_found("no preview " + preview_id);
    const Preview& p = *found;
    if (hash != p.hash)
        return conflict("The hash does not match the preview " + preview_id +
                        "; read the platform and preview again.");
    // A preview executes once; sending it again answers the first execution.
    if (auto done = TAVRIN_TRY(execution_of_preview(a, preview_id)))
        return load_execution(a, *done);

    // A refusal is still recorded, as a rejected execution with its message. Later sends of the
    // same preview then return that rejection.
    auto refusal = TAVRIN_TRY(refusal_of(a, who, p));
    std::string id = "aix-" + random_hex(8);
    // The row is claimed before the platform is called, so a second request cannot change the
    // budget again; should the service stop in between, it stays pending for reconciliation.
    auto claimed = TAVRIN_TRY(a.db->execute(
        "INSERT OR IGNORE INTO ad_ai_executions (id, preview_id, org_id, user_id, campaign_id, "
        "status, message, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, preview_id, who.org_id, who.user_id, p.campaign_id,
         std::string(refusal ? "rejected" : "pending"), nullable(refusal), a.now_ms()}));
    // Zero rows means another request claimed this preview first (preview_id is UNIQUE). That
    // execution is answered instead of changing the budget again.
    if (claimed == 0) {
        auto done = TAVRIN_TRY(execution_of_preview(a, preview_id));
        return load_execution(a, done.value_or(id));
    }
    if (!refusal) {
        // The change is made with source "ai". An empty error text stores a null message.
        ItemOutcome out = change_campaign_budget(a, who, p.campaign_id, p.amount, "ai");
        TAVRIN_TRY(a.db->execute(
            "UPDATE ad_ai_executions SET status = ?, message = ? WHERE id = ?",
            {status_of(out), out.error.empty() ? SqlValue(nullptr) : SqlValue(out.error), id}));
    }
    return load_execution(a, id);
}

// Results are newest first. rowid breaks ties between executions created in the same millisecond,
// and at most 50 are returned.
Result<Json> list_ai_executions(App& a, const Principal& who, std::int64_t campaign_id) {
    Json out = Json::array();
    TAVRIN_TRY(a.db->each(std::string(k_execution_columns) +
                              "WHERE e.org_id = ? AND e.user_id = ? AND e.campaign_id = ? ORDER "
                              "BY e.created_at DESC, e.rowid DESC LIMIT ?",
                          {who.org_id, who.user_id, campaign_id, k_history_limit},
                          [&](const Row& r) { out.push_back(execution_json(r)); }));
    return out;
}

Result<Json> reconcile_ai_execution(App& a, const Principal& who, const std::string& execution_id) {
    // The read, the update and the reload run in one transaction, committed only after the answer
    // is loaded. An early error return never reaches commit.
    Database::Transaction tx(*a.db);
    struct Found {
        std::string status;
        std::int64_t campaign_id;
        std::int64_t amount;
    };
    auto found = TAVRIN_TRY(a.db->first<Found>(
        "SELECT e.status, e.campaign_id, p.amount_micros FROM ad_ai_executions e JOIN "
        "ad_ai_previews p ON p.id = e.preview_id WHERE e.id = ? AND e.org_id = ? AND e.user_id = ?",
        {execution_id, who.org_id, who.user_id}, [](const Row& r) {
            return Found{r.text(0), r.integer(1), r.integer(2)};
        }));
    if (!found) return not_found("no AI execution " + execution_id);
    // Only pending and unknown executions can be reconciled. Rejected, succeeded and already
    // reconciled ones get a conflict.
    if (found->status != "pending" && found->status != "unknown") {
        return conflict("The execution " + execution_id + " is already " + found->status +
                        "; there is nothing to reconcile.");
    }
    auto budget = TAVRIN_TRY(current_budget(a, who, found->campaign_id));
    if (!budget) return not_found("The campaign of the execution " + execution_id + " is gone.");
    // For example, if 15.00 was requested and the platform now shows 15.00, the status is
    // reconciled_match. If it shows 12.00, the status is reconciled_different, stored with 12.00
    // as observed.
    std::string status =
        budget->micros == found->amount ? "reconciled_match" : "reconciled_different";
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_ai_executions SET status = ?, observed_micros = ?, reconciled_at = ? WHERE id "
        "= ?",
        {status, budget->micros, a.now_ms(), execution_id}));
    auto answer = TAVRIN_TRY(load_execution(a, execution_id));
    TAVRIN_TRY(tx.commit());
    return answer;
}

}  // namespace sandbox
