// Placement adjustments: the configuration with its version token, updates checked against that
// version, and the history and operation log they leave.
#include "support.hpp"

namespace sandbox::testing {
namespace {

class Placements : public ServiceTest {
  protected:
    // Scans the account's campaigns for three picks. The first is the first sponsoredDisplay
    // campaign. The second is the first sponsoredProducts campaign that is not archived. The third
    // is the first archived sponsoredProducts one. A campaign counts as archived through either
    // its status or its state field. The display and active picks are required; the archived one
    // is optional.
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        for (const Json& c : call("GET", "/ads/campaigns?accountId=acct-0001")) {
            bool archived = c["status"] == "archived" || c["state"] == "archived";
            // This check comes before the type filter, so the display pick may be archived or not.
            if (c["campaignType"] == "sponsoredDisplay" && m_display.empty()) m_display = c["id"];
            if (c["campaignType"] != "sponsoredProducts") continue;
            if (archived && m_archived.empty()) m_archived = c["id"];
            if (!archived && m_campaign.empty()) m_campaign = c["id"];
        }
        ASSERT_FALSE(m_campaign.empty());
        ASSERT_FALSE(m_display.empty());
    }

    // Sends a GET, or a JSON POST, under /api/v1, with m_token unless another token is given. A
    // status other than expected records a failure that includes the body, but the body is still
    // parsed and returned. Without any response, an empty Json comes back.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200, const std::string& token = "") const {
        auto c = client();
        std::string url = "/api/v1" + path;
        const auto& who = token.empty() ? m_token : token;
        auto r = method == "GET" ? c.Get(url, bearer(who))
                                 : c.Post(url, bearer(who), body.dump(), "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected)
            << method << " " << path << " " << body.dump() << ": " << r->body;
        return body_of(r);
    }

    std::string placements_of(const std::string& campaign) const {
        return "/ads/campaigns/" + campaign + "/placements";
    }

    // Builds a confirmed request carrying exactly one change. The percentage is a Json value so
    // that tests can pass fractions, negatives or text.
    static Json update(const std::string& version, const std::string& placement, Json percentage) {
        return {{"expectedVersion", version},
                {"confirmed", true},
                {"changes", Json::array({{{"placement", placement}, {"percentage", percentage}}})}};
    }

    // Returns -1 when the placement is absent, a value outside the valid range of 0 to 900.
    static std::int64_t percentage_of(const Json& config, const std::string& placement) {
        for (const Json& p : config["placements"])
            if (p["placement"] == placement) return p["percentage"];
        return -1;
    }

    std::string m_token;
    std::string m_campaign;
    std::string m_archived;
    std::string m_display;
};

TEST_F(Placements, TheConfigurationListsTheThreePlacementsWithAVersion) {
    Json config = call("GET", placements_of(m_campaign));
    ASSERT_EQ(config["placements"].size(), 3u);
    EXPECT_EQ(config["placements"][0]["placement"], "PLACEMENT_TOP");
    EXPECT_EQ(config["placements"][1]["placement"], "PLACEMENT_REST_OF_SEARCH");
    EXPECT_EQ(config["placements"][2]["placement"], "PLACEMENT_PRODUCT_PAGE");
    for (const Json& p : config["placements"]) {
        EXPECT_GE(p["percentage"].get<std::int64_t>(), 0);
        EXPECT_LE(p["percentage"].get<std::int64_t>(), 900);
    }
    EXPECT_FALSE(config["expectedVersion"].get<std::string>().empty());
    EXPECT_FALSE(config["campaignName"].get<std::string>().empty());
    EXPECT_TRUE(config["strategy"].is_string());
    EXPECT_TRUE(config["readAt"].is_string());
    // No update has been made yet, so the history is an empty array.
    EXPECT_EQ(call("GET", placements_of(m_campaign) + "/history"), Json::array());
}

TEST_F(Placements, AnUpdateChangesOnePlacementAndIsRecordedInHistoryAndLog) {
    Json before = call("GET", placements_of(m_campaign));
    // The target always differs from the current value, because an update to the value already
    // held is refused. A current value of 50 becomes 60; any other value becomes 50.
    std::int64_t target = percentage_of(before, "PLACEMENT_TOP") == 50 ? 60 : 50;
    Json after = call("POST", placements_of(m_campaign),
                      update(before["expectedVersion"], "PLACEMENT_TOP", target));
    EXPECT_EQ(percentage_of(after, "PLACEMENT_TOP"), target);
    EXPECT_EQ(percentage_of(after, "PLACEMENT_PRODUCT_PAGE"),
              percentage_of(before, "PLACEMENT_PRODUCT_PAGE"));
    // Every accepted update issues a new version token, so the token read before the update is now
    // stale.
    EXPECT_NE(after["expectedVersion"], before["expectedVersion"]);
    EXPECT_EQ(call("GET", placements_of(m_campaign))["placements"], after["placements"]);

    Json history = call("GET", placements_of(m_campaign) + "/history");
    ASSERT_EQ(history.size(), 1u);
    // History snapshots the campaign as a whole, so the placements sit under
    // dynamicBidding.placementBidding and not at the top level.
    EXPECT_EQ(history[0]["beforeData"]["dynamicBidding"]["placementBidding"], before["placements"]);
    EXPECT_EQ(history[0]["afterData"]["dynamicBidding"]["placementBidding"], after["placements"]);
    EXPECT_TRUE(history[0]["performedBy"].is_string());

    Json log = call("GET", "/ads/audit-log?entityId=" + m_campaign);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0]["action"], "updatePlacementBidding");
    EXPECT_EQ(log[0]["entityKind"], "campaign");
    // The log compares `placementBidding`, so the change shows there field by field.
    EXPECT_EQ(log[0]["beforeData"]["placementBidding"], before["placements"]);
    EXPECT_EQ(log[0]["afterData"]["placementBidding"], after["placements"]);
}

TEST_F(Placements, AStaleVersionIsRefusedAndChangesNothing) {
    Json first = call("GET", placements_of(m_campaign));
    std::string version = first["expectedVersion"];
    std::int64_t top = percentage_of(first, "PLACEMENT_TOP");
    // This update is accepted and advances the version. The next request reuses the old token and
    // is refused with 409, even though it touches another placement.
    call("POST", placements_of(m_campaign), update(version, "PLACEMENT_TOP", top + 5));
    Json refused = call("POST", placements_of(m_campaign),
                        update(version, "PLACEMENT_REST_OF_SEARCH", 300), 409);
    EXPECT_NE(refused["message"].get<std::string>().find("changed since they were read"),
              std::string::npos);
    // The history keeps only the one accepted entry, so the refused update left nothing behind.
    EXPECT_EQ(call("GET", placements_of(m_campaign) + "/history").size(), 1u);
}

TEST_F(Placements, UpdatesThatCannotBeMadeAreRefused) {
    Json config = call("GET", placements_of(m_campaign));
    std::string version = config["expectedVersion"];
    std::int64_t top = percentage_of(config, "PLACEMENT_TOP");
    Json unconfirmed = update(version, "PLACEMENT_TOP", 40);
    unconfirmed["confirmed"] = false;
    Json two = update(version, "PLACEMENT_TOP", 40);
    two["changes"].push_back({{"placement", "PLACEMENT_PRODUCT_PAGE"}, {"percentage", 10}});
    struct Case {
        const char* why;
        Json body;
    };
    // Every case is sent with the current version and must be refused with 422. The empty history
    // afterwards shows that none was applied.
    const Case cases[] = {
        {"above the 900 limit", update(version, "PLACEMENT_TOP", 901)},
        {"not a whole number", update(version, "PLACEMENT_TOP", 1.5)},
        {"negative", update(version, "PLACEMENT_TOP", -1)},
        {"given as text", update(version, "PLACEMENT_TOP", "40")},
        {"the value it already has", update(version, "PLACEMENT_TOP", top)},
        {"an unknown placement", update(version, "PLACEMENT_HOME", 40)},
        {"not confirmed", unconfirmed},
        {"two changes at once", two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        call("POST", placements_of(m_campaign), c.body, 422);
    }
    EXPECT_EQ(call("GET", placements_of(m_campaign) + "/history").size(), 0u);

    // A display campaign is refused with 422 even for reading. An unknown campaign gives 404. An
    // archived campaign can be read but not changed.
    call("GET", placements_of(m_display), Json(), 422);
    call("GET", placements_of("cmp-999999"), Json(), 404);
    if (!m_archived.empty()) {
        Json archived = call("GET", placements_of(m_archived));
        call("POST", placements_of(m_archived),
             update(archived["expectedVersion"], "PLACEMENT_TOP", 700), 422);
    }
    // Reading is open to analysts; changing needs the manage scope.
    call("GET", placements_of(m_campaign), Json(), 200, token_for("analyst"));
    // version is still current because every update since it was read was refused. The 403
    // therefore comes from the analyst's scope, not from a stale version.
    call("POST", placements_of(m_campaign), update(version, "PLACEMENT_TOP", 40), 403,
         token_for("analyst"));
}

}  // namespace
}  // namespace sandbox::testing
