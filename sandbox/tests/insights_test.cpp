// AI insights: explanations citing the campaign's own figures, budget candidates, previews,
// executions that change the budget as source `ai`, and the reconciliation of open outcomes.
#include <cstdio>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// A campaign of the demo account that spends a few dollars a day against a 15 USD budget.
constexpr const char* k_small_campaign = "cmp-17";

// Every request carries m_token, which is the operator's unless a test swaps it. The helpers chain
// the way a budget change travels: analyse gives an insight, first_proposal picks its proposal,
// preview_of previews it, and execute confirms that preview.
class Insights : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
    }

    // Only GET and PATCH are told apart; any other method string goes out as a POST carrying the
    // JSON body. The default body is a null Json, which is sent as the text null.
    httplib::Result send(const std::string& method, const std::string& path,
                         const Json& body = Json()) const {
        auto c = client();
        std::string url = "/api/v1" + path;
        if (method == "GET") return c.Get(url, bearer(m_token));
        if (method == "PATCH")
            return c.Patch(url, bearer(m_token), body.dump(), "application/json");
        return c.Post(url, bearer(m_token), body.dump(), "application/json");
    }

    // Failures are recorded with EXPECT, so the test keeps going. With no response at all the
    // result is an empty Json.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200) const {
        auto r = send(method, path, body);
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    Json analyse(const std::string& scenario, const std::string& campaign,
                 const Json& extra = Json::object()) const {
        Json body{{"scenario", scenario}, {"campaignId", campaign}, {"adAccountId", "acct-0001"}};
        // update overwrites keys that are already set, so `extra` can replace the scenario,
        // campaign or account as well as add range and window keys.
        body.update(extra);
        return call("POST", "/ads/insights", body);
    }

    // A budget low enough that the campaign's recorded days used it up by noon. The account's
    // history is generated at its first read, from the budgets of that moment, so it is read first.
    void squeeze_budget(const std::string& campaign) const {
        call("GET", "/ads/campaigns/" + campaign);
        // Only one dollar remains, which the campaign's recorded spend of a few dollars a day
        // exhausts early. This is the state in which budget_candidates produces a proposal.
        Json updated = call("PATCH", "/ads/campaigns/" + campaign, {{"budgetAmount", 1}});
        ASSERT_EQ(updated["budgetAmount"], 1.0);
    }

    // Expects exactly one proposal and copies the insight's id onto it, so preview_of can name
    // both from one object. Returns null Json when there is none, which callers check with
    // is_null.
    Json first_proposal(const std::string& campaign) const {
        Json insight = analyse("budget_candidates", campaign);
        EXPECT_EQ(insight["proposals"].size(), 1u) << insight.dump(2);
        if (insight["proposals"].empty()) return Json();
        Json p = insight["proposals"][0];
        p["insightId"] = insight["insightId"];
        return p;
    }

    Json preview_of(const Json& proposal) const {
        return call("POST", "/ads/action-previews",
                    {{"insightId", proposal["insightId"]}, {"proposalId", proposal["id"]}});
    }

    // Always confirms. The hash must be the one the preview returned, or the execution is refused.
    Json execute(const Json& preview, int expected = 200) const {
        return call(
            "POST", "/ads/action-executions",
            {{"previewId", preview["previewId"]}, {"hash", preview["hash"]}, {"confirmed", true}},
            expected);
    }

    double budget_of(const std::string& campaign) const {
        return call("GET", "/ads/campaigns/" + campaign)["budgetAmount"].get<double>();
    }

    Json changes_of(const std::string& campaign) const {
        // Read through the sandbox route without a token. Index 0 is the newest change: after a
        // PATCH it has source api, and after an execution it has source ai.
        return body_of(client().Get("/__sandbox/ads/changes?entityId=" + campaign));
    }

    // Returns a pointer into `insight`, valid only while that Json lives, or null when no evidence
    // entry has this id.
    static const Json* evidence(const Json& insight, const std::string& id) {
        for (const Json& e : insight["evidence"]) {
            if (e["id"] == id) return &e;
        }
        return nullptr;
    }

    std::string m_token;
};

// printf formatting matches the fixed decimals the service writes into evidence. For example,
// fixed(0.1234 * 100, 2) gives "12.34", which is then compared as a string.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Both scenarios are on by default. Narrowing the list to explain_performance makes
// budget_candidates answer 409 with a message, and an unknown scenario name is refused with 422.
TEST_F(Insights, CapabilitiesCanBeSwitchedOff) {
    EXPECT_EQ(call("GET", "/ads/insights/capabilities")["scenarios"],
              Json::array({"explain_performance", "budget_candidates"}));
    auto off = control("/insights/capabilities", {{"scenarios", {"explain_performance"}}});
    ASSERT_TRUE(off);
    EXPECT_EQ(off->status, 200) << off->body;
    EXPECT_EQ(call("GET", "/ads/insights/capabilities")["scenarios"],
              Json::array({"explain_performance"}));
    auto refused = send("POST", "/ads/insights",
                        {{"scenario", "budget_candidates"}, {"campaignId", k_small_campaign}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409) << refused->body;
    EXPECT_NE(message_of(refused), "");
    auto bad = control("/insights/capabilities", {{"scenarios", {"write_poems"}}});
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 422);
}

// Every figure the explanation cites is the campaign's own over the same range and window.
TEST_F(Insights, ExplanationCitesTheCampaignFigures) {
    struct Case {
        const char* campaign;
        Json scope;
    };
    const std::vector<Case> cases = {
        {"cmp-1", Json::object()},
        {"cmp-22", {{"attributionWindow", "14d"}}},
        {"cmp-9", {{"attributionWindow", "1d"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.campaign);
        Json scope = c.scope;
        // A first analysis with no dates supplies the default range. The second analysis and the
        // campaign read then use exactly that range, with the window defaulting to "7d" in the
        // query.
        if (!scope.contains("from")) {
            // The panel always sends its scope's dates; take the default week the list shows.
            Json insight = analyse("explain_performance", c.campaign, scope);
            scope["from"] = insight["from"];
            scope["to"] = insight["to"];
        }
        Json insight = analyse("explain_performance", c.campaign, scope);
        std::string query = "?from=" + scope["from"].get<std::string>() +
                            "&to=" + scope["to"].get<std::string>() +
                            "&attributionWindow=" + scope.value("attributionWindow", "7d");
        Json campaign = call("GET", "/ads/campaigns/" + std::string(c.campaign) + query);
        const Json& m = campaign["metrics"];
        EXPECT_EQ(insight["source"], "facts");
        EXPECT_NE(insight["dataQuality"], "insufficient");
        ASSERT_GE(insight["findings"].size(), 3u);
        // ACoS, CTR and CVR come back as ratios, so they are multiplied by 100 to compare with the
        // percentages in the evidence. Counts compare as integers and amounts to two decimals.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"spend", fixed(m["spend"], 2)},
            {"sales", fixed(m["sales"], 2)},
            {"clicks", std::to_string(m["clicks"].get<std::int64_t>())},
            {"orders", std::to_string(m["orders"].get<std::int64_t>())},
            {"impressions", std::to_string(m["impressions"].get<std::int64_t>())},
            {"acos", fixed(m["acos"].get<double>() * 100, 2)},
            {"ctr", fixed(m["ctr"].get<double>() * 100, 2)},
            {"cvr", fixed(m["cvr"].get<double>() * 100, 2)},
            {"budget", fixed(campaign["budgetAmount"], 2)},
        };
        for (const auto& [id, value] : expected) {
            const Json* e = evidence(insight, id);
            ASSERT_NE(e, nullptr) << id;
            EXPECT_EQ((*e)["value"], value) << id;
        }
        // The first finding states spend, sales and ACoS as the evidence does.
        std::string first = insight["findings"][0]["summary"];
        EXPECT_NE(first.find(fixed(m["spend"], 2)), std::string::npos) << first;
        EXPECT_NE(first.find(fixed(m["acos"].get<double>() * 100, 2) + "%"), std::string::npos)
            << first;
        EXPECT_GT(insight["usage"]["totalTokens"].get<std::int64_t>(), 0);
        EXPECT_EQ(insight["usage"]["costs"][0]["currency"], "USD");
        // explain_performance gives findings only; proposals come only from budget_candidates.
        EXPECT_TRUE(insight["proposals"].empty());
    }
}

TEST_F(Insights, RangesAndCampaignsAreChecked) {
    struct Case {
        Json body;
        int status;
    };
    // The cases are, in order: a day that does not exist, from after to, a two-year range, ad
    // account acct-0003 instead of the acct-0001 used elsewhere, an unknown campaign (404), no
    // campaign, an unknown scenario, and an unsupported window. Every refusal must carry a
    // message.
    const std::vector<Case> cases = {
        {{{"scenario", "explain_performance"}, {"campaignId", "cmp-1"}, {"from", "2026-02-30"}},
         422},
        {{{"scenario", "explain_performance"},
          {"campaignId", "cmp-1"},
          {"from", "2026-03-02"},
          {"to", "2026-03-01"}},
         422},
        {{{"scenario", "explain_performance"},
          {"campaignId", "cmp-1"},
          {"from", "2024-01-01"},
          {"to", "2026-01-01"}},
         422},
        {{{"scenario", "explain_performance"},
          {"campaignId", "cmp-1"},
          {"adAccountId", "acct-0003"}},
         422},
        {{{"scenario", "explain_performance"}, {"campaignId", "cmp-99999"}}, 404},
        {{{"scenario", "explain_performance"}}, 422},
        {{{"scenario", "guess"}, {"campaignId", "cmp-1"}}, 422},
        {{{"scenario", "explain_performance"},
          {"campaignId", "cmp-1"},
          {"attributionWindow", "5d"}},
         422},
    };
    for (const auto& c : cases) {
        auto r = send("POST", "/ads/insights", c.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.body.dump() << ": " << r->body;
        EXPECT_NE(message_of(r), "") << c.body.dump();
    }
}

TEST_F(Insights, CampaignWithoutTrafficHasNoData) {
    // A brand campaign whose keywords never win an impression, and a paused campaign.
    for (const char* campaign : {"cmp-18", "cmp-3"}) {
        Json insight = analyse("explain_performance", campaign);
        EXPECT_EQ(insight["source"], "no-data") << campaign;
        EXPECT_EQ(insight["dataQuality"], "insufficient") << campaign;
        EXPECT_TRUE(insight["proposals"].empty());
    }
}

TEST_F(Insights, ScriptedFailureCarriesItsUsage) {
    // The scripted failure applies to the next analysis only. It answers 502 with the scripted
    // message and still reports the tokens used.
    auto scripted = control("/insights/failures", {{"message", "The model timed out"}});
    ASSERT_TRUE(scripted);
    ASSERT_EQ(scripted->status, 200) << scripted->body;
    auto r = send("POST", "/ads/insights",
                  {{"scenario", "explain_performance"}, {"campaignId", "cmp-1"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 502);
    EXPECT_EQ(message_of(r), "The model timed out");
    EXPECT_GT(body_of(r)["usage"]["totalTokens"].get<std::int64_t>(), 0);
    // Only the scripted number of analyses fail.
    EXPECT_EQ(analyse("explain_performance", "cmp-1")["source"], "facts");
}

TEST_F(Insights, BudgetCandidatesForCampaignsOutOfBudgetEarly) {
    // At its own budget the campaign never runs out: no proposal, and a finding that says so.
    Json calm = analyse("budget_candidates", k_small_campaign);
    EXPECT_TRUE(calm["proposals"].empty());
    ASSERT_FALSE(calm["findings"].empty());

    // With the budget squeezed to 1, the single proposal must raise it to more than 1 and at most
    // 1.5, a raise of no more than half. The 1e-9 absorbs floating-point error.
    squeeze_budget(k_small_campaign);
    Json insight = analyse("budget_candidates", k_small_campaign);
    ASSERT_EQ(insight["proposals"].size(), 1u) << insight.dump(2);
    const Json& p = insight["proposals"][0];
    EXPECT_EQ(p["action"]["campaignId"], k_small_campaign);
    EXPECT_EQ(p["action"]["currency"], "USD");
    // Raised, by at most half.
    EXPECT_GT(p["action"]["amount"].get<double>(), 1.0);
    EXPECT_LE(p["action"]["amount"].get<double>(), 1.5 + 1e-9);
    EXPECT_FALSE(p["reason"].get<std::string>().empty());
    ASSERT_FALSE(p["evidenceIds"].empty());
    // Every evidence id a proposal cites must resolve to an entry in the same insight's evidence.
    for (const Json& id : p["evidenceIds"]) {
        EXPECT_NE(evidence(insight, id), nullptr) << id;
    }
    // The same question gives the same answer.
    Json again = analyse("budget_candidates", k_small_campaign);
    EXPECT_EQ(again["proposals"], insight["proposals"]);
    EXPECT_EQ(again["findings"], insight["findings"]);
}

TEST_F(Insights, ExecutedProposalChangesTheBudgetAsAi) {
    // Walks the full path: the preview shows the budget before the change and the same amount as
    // the proposal, and the execution writes a change with source ai, from 1 to the proposed
    // amount.
    squeeze_budget(k_small_campaign);
    Json proposal = first_proposal(k_small_campaign);
    ASSERT_FALSE(proposal.is_null());
    Json preview = preview_of(proposal);
    EXPECT_EQ(preview["before"]["budgetAmount"], 1.0);
    EXPECT_EQ(preview["action"]["amount"], proposal["action"]["amount"]);
    EXPECT_EQ(preview["campaignName"], "SB - Cookware - Brand defence");
    EXPECT_FALSE(preview["hash"].get<std::string>().empty());
    EXPECT_FALSE(preview["expiresAt"].get<std::string>().empty());

    // Without confirmation, or with a hash that is not the preview's, nothing runs.
    call("POST", "/ads/action-executions",
         {{"previewId", preview["previewId"]}, {"hash", preview["hash"]}}, 422);
    call("POST", "/ads/action-executions",
         {{"previewId", preview["previewId"]}, {"hash", "forged"}, {"confirmed", true}}, 409);
    EXPECT_EQ(budget_of(k_small_campaign), 1.0);

    Json execution = execute(preview);
    EXPECT_EQ(execution["status"], "succeeded") << execution.dump(2);
    EXPECT_EQ(execution["preview"]["before"]["budgetAmount"], 1.0);
    EXPECT_EQ(budget_of(k_small_campaign), proposal["action"]["amount"].get<double>());
    Json changes = changes_of(k_small_campaign);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0]["source"], "ai");
    EXPECT_EQ(changes[0]["action"], "updateBudget");
    EXPECT_EQ(changes[0]["before"]["budgetAmount"], 1.0);
    EXPECT_EQ(changes[0]["after"]["budgetAmount"], proposal["action"]["amount"]);

    // Sending the same preview again answers the same execution and changes nothing more.
    Json repeated = execute(preview);
    EXPECT_EQ(repeated["executionId"], execution["executionId"]);
    EXPECT_EQ(changes_of(k_small_campaign).size(), changes.size());

    Json history =
        call("GET", std::string("/ads/action-executions?campaignId=") + k_small_campaign);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["executionId"], execution["executionId"]);
    // Nothing is open, so there is nothing to reconcile.
    call("POST",
         "/ads/action-executions/" + execution["executionId"].get<std::string>() + "/reconcile",
         {{"confirmed", true}}, 409);
}

TEST_F(Insights, StalePreviewsAreRejected) {
    squeeze_budget(k_small_campaign);
    Json proposal = first_proposal(k_small_campaign);
    ASSERT_FALSE(proposal.is_null());

    // Expired: the preview holds five minutes of the service clock.
    Json expiring = preview_of(proposal);
    // Six minutes of service clock pass the preview's five-minute hold. The execution still
    // answers 200, with status rejected and a message naming the expiry.
    ASSERT_TRUE(control("/clock/advance", {{"ms", 6 * 60'000}}));
    Json expired = execute(expiring);
    EXPECT_EQ(expired["status"], "rejected");
    EXPECT_NE(expired["message"].get<std::string>().find("expired"), std::string::npos);
    EXPECT_EQ(budget_of(k_small_campaign), 1.0);

    // The budget changed on the platform since the preview.
    Json proposal2 = first_proposal(k_small_campaign);
    Json outdated = preview_of(proposal2);
    // The PATCH lands between preview and execute, so the budget the preview recorded no longer
    // matches and the execution is rejected, leaving 1.2 in place.
    call("PATCH", std::string("/ads/campaigns/") + k_small_campaign, {{"budgetAmount", 1.2}});
    Json changed = execute(outdated);
    EXPECT_EQ(changed["status"], "rejected");
    EXPECT_NE(changed["message"].get<std::string>().find("changed"), std::string::npos);
    EXPECT_EQ(budget_of(k_small_campaign), 1.2);

    // The newest change is still the PATCH, so neither rejected execution wrote a change. Both
    // rejections are nonetheless kept in the execution history.
    EXPECT_EQ(changes_of(k_small_campaign)[0]["source"], "api");
    EXPECT_EQ(
        call("GET", std::string("/ads/action-executions?campaignId=") + k_small_campaign).size(),
        2u);
}

TEST_F(Insights, OpenOutcomesAreReconciledFromTheCampaign) {
    struct Case {
        const char* outcome;
        const char* status;
        const char* reconciled;
    };
    // Each scripted outcome leaves the execution open, as unknown or pending. Reconciling compares
    // the budget the campaign now has with the proposed one and records a match or a difference.
    const std::vector<Case> cases = {
        {"unknownApplied", "unknown", "reconciled_match"},
        {"unknownNotApplied", "unknown", "reconciled_different"},
        {"unconfirmed", "pending", "reconciled_match"},
    };
    squeeze_budget(k_small_campaign);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        // The budget goes back to 1 before each case, the budget the proposals in the other tests
        // are made against, so each case starts from the same state.
        call("PATCH", std::string("/ads/campaigns/") + k_small_campaign, {{"budgetAmount", 1}});
        ASSERT_TRUE(control("/ads/outcomes", {{"family", "campaigns"}, {"outcome", c.outcome}}));
        Json proposal = first_proposal(k_small_campaign);
        Json execution = execute(preview_of(proposal));
        EXPECT_EQ(execution["status"], c.status);
        std::string path =
            "/ads/action-executions/" + execution["executionId"].get<std::string>() + "/reconcile";
        // Reconcile needs an explicit confirmation: false is refused with 422 before a confirmed
        // call succeeds.
        call("POST", path, {{"confirmed", false}}, 422);
        Json reconciled = call("POST", path, {{"confirmed", true}});
        EXPECT_EQ(reconciled["status"], c.reconciled);
        // The observed budget is the one the campaign reports right after reconciling. history[0]
        // is the execution just made, now showing its reconciled status.
        EXPECT_EQ(reconciled["observed"]["budgetAmount"].get<double>(),
                  budget_of(k_small_campaign));
        Json history =
            call("GET", std::string("/ads/action-executions?campaignId=") + k_small_campaign);
        EXPECT_EQ(history[0]["status"], c.reconciled);
    }
}

// An analyst can run explain_performance but gets 403 for budget_candidates, previews and
// execution history. The same preview request from the operator passes that check and answers 404
// instead.
TEST_F(Insights, ReadersExplainButCannotChange) {
    m_token = token_for("analyst");
    EXPECT_EQ(analyse("explain_performance", "cmp-1")["source"], "facts");
    call("POST", "/ads/insights", {{"scenario", "budget_candidates"}, {"campaignId", "cmp-1"}},
         403);
    call("POST", "/ads/action-previews", {{"insightId", "ins-x"}, {"proposalId", "p"}}, 403);
    call("GET", "/ads/action-executions?campaignId=cmp-1", Json(), 403);
    // Another user's analysis is not there for previews.
    m_token = token_for("operator");
    call("POST", "/ads/action-previews", {{"insightId", "ins-x"}, {"proposalId", "p"}}, 404);
}

}  // namespace
}  // namespace sandbox::testing
