// Ad accounts, profiles, stores, brands, report tasks and the Amazon authorization flow.
#include <regex>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// Fixture shared by the tests below; it adds helpers that start a shop authorization and read its
// status.
class Accounts : public ServiceTest {
  protected:
    // Authorization steps move only when a test says so.
    Accounts() { m_options.authorization_step_seconds = 0; }

    // Reads the status document of one authorization request. A failed call is recorded as a test
    // failure and yields an empty Json, so later field checks fail instead of crashing.
    Json progress(const std::string& token, const std::string& shop,
                  const std::string& request) const {
        auto r = client().Get(
            "/api/v1/ads/auth/amazon/shops/" + shop + "/requests/" + request + "/status",
            bearer(token));
        EXPECT_TRUE(r);
        return r ? body_of(r) : Json();
    }

    // Starts an authorization for the shop and returns its requestId, or an empty string when the
    // call fails or the body has no requestId.
    std::string start(const std::string& token, const std::string& shop) const {
        auto r = client().Get("/api/v1/ads/auth/amazon?shopId=" + shop, bearer(token));
        EXPECT_TRUE(r);
        if (!r) return "";
        EXPECT_EQ(r->status, 200) << r->body;
        return body_of(r).value("requestId", "");
    }
};

// Each route names the permissions it needs where it is registered; the check runs before the
// handler, so a refused user changes nothing and learns which permission is missing.
TEST_F(Accounts, RoutesRefuseUsersWithoutTheirPermission) {
    struct Case {
        const char* user;
        const char* method;
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"outsider", "GET", "/api/v1/ads/accounts", 403},
        {"outsider", "GET", "/api/v1/ads/profiles", 403},
        {"outsider", "GET", "/api/v1/ads/reports/tasks?accountId=acct-0001", 403},
        {"analyst", "POST", "/api/v1/ads/profiles/sync", 403},
        {"analyst", "POST", "/api/v1/ads/accounts/acct-0001/disconnect", 403},
        {"analyst", "GET", "/api/v1/ads/auth/amazon/status", 403},
        {"analyst", "GET", "/api/v1/ads/auth/amazon/shops", 403},
        {"analyst", "GET", "/api/v1/ads/accounts", 200},
        {"operator", "GET", "/api/v1/ads/auth/amazon/shops", 200},
        {"admin", "GET", "/api/v1/ads/accounts", 200},
    };
    // Each case signs in as its user. GETs carry only the bearer token; other methods post an
    // empty JSON object.
    for (const auto& c : cases) {
        std::string token = token_for(c.user);
        auto r = std::string(c.method) == "GET"
                     ? client().Get(c.path, bearer(token))
                     : client().Post(c.path, bearer(token), "{}", "application/json");
        ASSERT_TRUE(r) << c.user << " " << c.path;
        EXPECT_EQ(r->status, c.status)
            << c.user << " " << c.method << " " << c.path << ": " << r->body;
        // A refusal names the missing permission in its message.
        if (c.status == 403) {
            EXPECT_NE(message_of(r).find("needs the permission"), std::string::npos) << c.path;
        }
    }
    // Without a token the route still asks for sign-in first.
    auto anonymous = client().Get("/api/v1/ads/accounts");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
}

TEST_F(Accounts, TheDemoOrganisationHasAccountsInEveryState) {
    auto r = get_as("analyst", "/api/v1/ads/accounts");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    Json list = body_of(r);
    ASSERT_TRUE(list.is_array());
    // The demo seed holds seven accounts.
    EXPECT_EQ(list.size(), 7u);
    std::set<std::string> states;
    std::set<std::string> currencies;
    for (const auto& a : list) {
        // Inactive accounts count as "inactive" whatever their authStatus, so the set checks both
        // auth states among active accounts plus at least one inactive account.
        states.insert(a["isActive"].get<bool>() ? a["authStatus"].get<std::string>() : "inactive");
        currencies.insert(a["currencyCode"]);
        EXPECT_FALSE(a["timezone"].get<std::string>().empty());
    }
    EXPECT_EQ(states, (std::set<std::string>{"active", "expired", "inactive"}));
    EXPECT_GE(currencies.size(), 3u);
    EXPECT_TRUE(currencies.count("USD"));

    auto one = get_as("analyst", "/api/v1/ads/accounts/acct-0002");
    ASSERT_TRUE(one);
    EXPECT_EQ(body_of(one)["authStatus"], "expired");
    auto none = get_as("analyst", "/api/v1/ads/accounts/acct-9999");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
    auto outsider = get_as("outsider", "/api/v1/ads/accounts");
    ASSERT_TRUE(outsider);
    EXPECT_EQ(outsider->status, 403);
}

TEST_F(Accounts, ShopsCoverSeveralMarketplacesAndNeedManagement) {
    auto r = get_as("operator", "/api/v1/ads/auth/amazon/shops");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    std::set<std::string> marketplaces;
    bool missing_seller = false;
    for (const auto& s : body_of(r)) {
        marketplaces.insert(s["marketplace"]);
        // Set when any shop has an empty seller id.
        missing_seller = missing_seller || s["sellerId"] == "";
    }
    EXPECT_TRUE(marketplaces.count("ATVPDKIKX0DER"));
    EXPECT_GE(marketplaces.size(), 3u);
    EXPECT_TRUE(missing_seller);
    auto analyst = get_as("analyst", "/api/v1/ads/auth/amazon/shops");
    ASSERT_TRUE(analyst);
    EXPECT_EQ(analyst->status, 403);
}

TEST_F(Accounts, ProfileSyncRevealsTheAccountsOtherProfiles) {
    std::string token = token_for("operator");
    // Counts the profiles currently listed for acct-0001.
    auto listed = [&] {
        return body_of(client().Get("/api/v1/ads/profiles?accountId=acct-0001", bearer(token)))
            .size();
    };
    EXPECT_EQ(listed(), 1u);
    auto synced =
        post_json("/api/v1/ads/profiles/sync", {{"accountId", "acct-0001"}}, bearer(token));
    ASSERT_TRUE(synced);
    ASSERT_EQ(synced->status, 200) << synced->body;
    // The seed starts with one listed profile for the account; after the sync, two are listed.
    EXPECT_EQ(body_of(synced)["synced"], 2);
    EXPECT_EQ(listed(), 2u);

    struct Refusal {
        const char* user;
        const char* account;
        int status;
    };
    // A read-only user gets 403, the expired acct-0002 gets 409 and an unknown account gets 404.
    for (auto c : {Refusal{"analyst", "acct-0001", 403}, Refusal{"operator", "acct-0002", 409},
                   Refusal{"operator", "acct-9999", 404}}) {
        auto r = post_json("/api/v1/ads/profiles/sync", {{"accountId", c.account}},
                           bearer(token_for(c.user)));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.user << " " << c.account;
    }
    // A body without accountId is a validation error, 422.
    auto missing = post_json("/api/v1/ads/profiles/sync", Json::object(), bearer(token));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 422);
}

TEST_F(Accounts, StoresAndBrandsAreListedPerProfile) {
    std::string token = token_for("analyst");
    // The profile id is taken from the account record.
    std::string profile =
        body_of(client().Get("/api/v1/ads/accounts/acct-0001", bearer(token)))["profileId"];
    Json stores = body_of(client().Get("/api/v1/ads/stores?profileId=" + profile, bearer(token)));
    ASSERT_EQ(stores.size(), 2u);
    // rfind at position 0 returning 0 means the URL starts with the store page prefix.
    EXPECT_EQ(stores[0]["storePageUrl"].get<std::string>().rfind(
                  "https://www.amazon.com/stores/page/", 0),
              0u);
    Json brands = body_of(client().Get("/api/v1/ads/brands?profileId=" + profile, bearer(token)));
    ASSERT_EQ(brands.size(), 1u);
    // The single brand matches the first store's brand entity.
    EXPECT_EQ(brands[0]["brandEntityId"], stores[0]["brandEntityId"]);
    EXPECT_EQ(brands[0]["brandName"], "Northwind Home");

    struct Bad {
        const char* query;
        int status;
    };
    // With neither profile nor account the answer is 422; an unknown profileId or accountId gives
    // 404.
    for (auto c : {Bad{"", 422}, Bad{"?profileId=123", 404}, Bad{"?accountId=acct-9999", 404}}) {
        auto r = client().Get(std::string("/api/v1/ads/stores") + c.query, bearer(token));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.query;
    }
}

TEST_F(Accounts, DisconnectNeedsConfirmation) {
    std::string token = token_for("operator");
    // Without confirmed set to true, the disconnect is refused with 422.
    auto unconfirmed =
        post_json("/api/v1/ads/accounts/acct-0001/disconnect", Json::object(), bearer(token));
    ASSERT_TRUE(unconfirmed);
    EXPECT_EQ(unconfirmed->status, 422);
    auto done = post_json("/api/v1/ads/accounts/acct-0001/disconnect", {{"confirmed", true}},
                          bearer(token));
    ASSERT_TRUE(done);
    ASSERT_EQ(done->status, 200);
    EXPECT_EQ(body_of(done)["account"]["isActive"], false);
    // Analysts lack the permission even when they confirm.
    auto analyst = post_json("/api/v1/ads/accounts/acct-0003/disconnect", {{"confirmed", true}},
                             bearer(token_for("analyst")));
    ASSERT_TRUE(analyst);
    EXPECT_EQ(analyst->status, 403);
}

TEST_F(Accounts, AnAuthorizationMovesThroughItsStepsAndConnectsTheShop) {
    std::string token = token_for("operator");
    std::string id = start(token, "shop-0006");
    // Request ids are 43 characters of letters, digits, '_' and '-'.
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9_-]{43}"))) << id;
    EXPECT_EQ(progress(token, "shop-0006", id)["status"], "awaiting_seller");

    // Each advance moves the request one step, from awaiting_seller through awaiting_consent and
    // processing to completed.
    for (const char* expected : {"awaiting_consent", "processing", "completed"}) {
        auto moved = control("/authorizations/advance", {{"requestId", id}});
        ASSERT_TRUE(moved);
        ASSERT_EQ(moved->status, 200) << moved->body;
        EXPECT_EQ(progress(token, "shop-0006", id)["status"], expected);
    }
    Json done = progress(token, "shop-0006", id);
    // A completed request names the account the shop is now connected to.
    ASSERT_TRUE(done.contains("accountId"));
    auto account =
        client().Get("/api/v1/ads/accounts/" + done["accountId"].get<std::string>(), bearer(token));
    ASSERT_TRUE(account);
    ASSERT_EQ(account->status, 200);
    EXPECT_EQ(body_of(account)["shopId"], "shop-0006");
    // shop-0006 yields a JPY account with exactly one profile.
    EXPECT_EQ(body_of(account)["currencyCode"], "JPY");
    EXPECT_EQ(body_of(client().Get(
                          "/api/v1/ads/profiles?accountId=" + done["accountId"].get<std::string>(),
                          bearer(token)))
                  .size(),
              1u);

    // A completed request cannot move further and answers 409.
    auto ended = control("/authorizations/advance", {{"requestId", id}});
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 409);
}

TEST_F(Accounts, ScheduledStepsExpiryAndReauthorization) {
    std::string token = token_for("operator");
    // Sets automatic steps of 3 s each.
    ASSERT_TRUE(control("/settings", {{"authorizationStepSeconds", 3}}));
    std::string id = start(token, "shop-0002");
    // Three steps of three seconds each, on the service clock.
    ASSERT_TRUE(control("/clock/advance", {{"ms", 9'500}}));
    // The extra 500 ms leaves room past the third step's due time.
    Json done = progress(token, "shop-0002", id);
    EXPECT_EQ(done["status"], "completed");
    // Reauthorizing shop-0002 reconnects the existing acct-0002, whose status turns from expired
    // to active.
    EXPECT_EQ(done["accountId"], "acct-0002");
    EXPECT_EQ(body_of(client().Get("/api/v1/ads/accounts/acct-0002", bearer(token)))["authStatus"],
              "active");

    // With steps back on manual, the request waits until 16 minutes of service clock pass, and by
    // then it has expired.
    ASSERT_TRUE(control("/settings", {{"authorizationStepSeconds", 0}}));
    std::string late = start(token, "shop-0001");
    ASSERT_TRUE(control("/clock/advance", {{"ms", 16 * 60'000}}));
    EXPECT_EQ(progress(token, "shop-0001", late)["status"], "expired");
}

TEST_F(Accounts, TheConsentPageStandsInForAmazon) {
    std::string token = token_for("operator");
    std::string id = start(token, "shop-0001");
    auto link =
        client().Get("/api/v1/ads/auth/amazon/shops/shop-0001/requests/" + id, bearer(token));
    ASSERT_TRUE(link);
    ASSERT_EQ(link->status, 200);
    std::string url = body_of(link)["url"];
    // The url is absolute; its path from /api/ onward is requested on the test server without a
    // token.
    std::string path = url.substr(url.find("/api/"));
    auto page = client().Get(path);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Opening the consent page alone moves the request to awaiting_consent.
    EXPECT_EQ(progress(token, "shop-0001", id)["status"], "awaiting_consent");

    // Declining fails the request with a message, and its link then answers 409.
    auto denied = client().Get(path + "/decision?answer=deny");
    ASSERT_TRUE(denied);
    Json failed = progress(token, "shop-0001", id);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["message"], "the seller declined the Amazon Ads consent");
    auto closed =
        client().Get("/api/v1/ads/auth/amazon/shops/shop-0001/requests/" + id, bearer(token));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->status, 409);
}

TEST_F(Accounts, AuthorizationStartsAreValidated) {
    std::string token = token_for("operator");
    struct StartCase {
        const char* query;
        int status;
    };
    for (auto c : {StartCase{"", 422}, StartCase{"?shopId=shop-9999", 404},
                   StartCase{"?shopId=shop-0007", 422}}) {
        auto r = client().Get(std::string("/api/v1/ads/auth/amazon") + c.query, bearer(token));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.query << " " << r->body;
    }
    std::string id = start(token, "shop-0001");
    // A request id is bound to its shop, so asking for it under another shop answers 404.
    auto wrong_shop = client().Get(
        "/api/v1/ads/auth/amazon/shops/shop-0002/requests/" + id + "/status", bearer(token));
    ASSERT_TRUE(wrong_shop);
    EXPECT_EQ(wrong_shop->status, 404);
    // A second start replaces the first request.
    std::string second = start(token, "shop-0001");
    EXPECT_EQ(progress(token, "shop-0001", id)["status"], "failed");
    EXPECT_EQ(progress(token, "shop-0001", second)["status"], "awaiting_seller");

    // With the integration marked unconfigured, the status explains why and new starts answer 503.
    ASSERT_TRUE(control("/settings", {{"amazonConfigured", false}}));
    Json status = body_of(client().Get("/api/v1/ads/auth/amazon/status", bearer(token)));
    EXPECT_EQ(status["configured"], false);
    EXPECT_FALSE(status["message"].get<std::string>().empty());
    auto refused = client().Get("/api/v1/ads/auth/amazon?shopId=shop-0001", bearer(token));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
}

// A failed launch keeps the request open for another browser; an unknown request is not found.
TEST_F(Accounts, ALaunchFailureKeepsTheRequestValid) {
    std::string token = token_for("operator");
    std::string id = start(token, "shop-0001");
    // The status field forces the given state instead of the next step.
    auto failed =
        control("/authorizations/advance", {{"requestId", id}, {"status", "launch_failed"}});
    ASSERT_TRUE(failed);
    ASSERT_EQ(failed->status, 200) << failed->body;
    EXPECT_EQ(progress(token, "shop-0001", id)["status"], "launch_failed");
    auto link =
        client().Get("/api/v1/ads/auth/amazon/shops/shop-0001/requests/" + id, bearer(token));
    ASSERT_TRUE(link);
    // Unlike after a denial, the link still answers 200.
    EXPECT_EQ(link->status, 200);
    // The seller retried in another browser and reached the consent page.
    ASSERT_TRUE(control("/authorizations/advance", {{"requestId", id}}));
    EXPECT_EQ(progress(token, "shop-0001", id)["status"], "awaiting_consent");

    // An id of the right length and alphabet that was never issued answers 404.
    std::string unknown(43, 'x');
    auto missing = client().Get(
        "/api/v1/ads/auth/amazon/shops/shop-0001/requests/" + unknown + "/status", bearer(token));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(Accounts, ReportTasksAreListedNewestFirstAndMoveOn) {
    std::string token = token_for("analyst");
    Json tasks =
        body_of(client().Get("/api/v1/ads/reports/tasks?accountId=acct-0001", bearer(token)));
    // acct-0001 has four report tasks, listed with the latest updatedAt first.
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[0]["status"], "active");
    EXPECT_EQ(tasks[0]["stage"], "downloading");
    EXPECT_GE(tasks[0]["updatedAt"].get<std::int64_t>(), tasks[1]["updatedAt"].get<std::int64_t>());
    Json failing =
        body_of(client().Get("/api/v1/ads/reports/tasks?accountId=acct-0002", bearer(token)));
    EXPECT_EQ(failing[0]["status"], "failed");

    // Advancing acct-0001's tasks moves the newest one from downloading to ingesting.
    auto moved = control("/report-tasks/advance", {{"accountId", "acct-0001"}});
    ASSERT_TRUE(moved);
    EXPECT_EQ(body_of(moved)["tasks"][0]["stage"], "ingesting");

    auto outsider = get_as("outsider", "/api/v1/ads/reports/tasks?accountId=acct-0001");
    ASSERT_TRUE(outsider);
    EXPECT_EQ(outsider->status, 403);
    // accountId is required; without it the answer is 422.
    auto missing = client().Get("/api/v1/ads/reports/tasks", bearer(token));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 422);
}

}  // namespace
}  // namespace sandbox::testing

namespace sandbox::testing {
namespace {

// Runs the service on the large seed instead of the demo one.
class LargeSeed : public ServiceTest {
  protected:
    LargeSeed() { m_options.seed = SeedKind::large; }
};

TEST_F(LargeSeed, MultipliesShopsAndAccountsDeterministically) {
    std::string token = token_for("operator");
    auto accounts = client().Get("/api/v1/ads/accounts", bearer(token));
    ASSERT_TRUE(accounts);
    Json list = body_of(accounts);
    // The large seed holds over 300 accounts and over 400 shops.
    EXPECT_GT(list.size(), 300u);
    EXPECT_GT(body_of(client().Get("/api/v1/ads/auth/amazon/shops", bearer(token))).size(), 400u);

    // A second service with the same seed holds the same records.
    auto twin = Service::create(m_options);
    ASSERT_TRUE(twin) << twin.error().message;
    std::string first_ids;
    std::string twin_ids;
    // Joins each account's id, profile id and shop seller id into one string in position order, so
    // two databases can be compared in a single check.
    auto collect = [](Database& db, std::string& out) {
        return db.each(
            "SELECT a.id, a.profile_id, s.seller_id FROM ad_accounts a JOIN shops s ON s.id = "
            "a.shop_id "
            "ORDER BY a.position",
            {}, [&](const Row& r) { out += r.text(0) + "/" + r.text(1) + "/" + r.text(2) + ";"; });
    };
    ASSERT_TRUE(collect(*m_service->state().db, first_ids));
    ASSERT_TRUE(collect(*(*twin)->state().db, twin_ids));
    // Equal strings show that the large seed produces the same ids and seller ids in both
    // services.
    EXPECT_EQ(first_ids, twin_ids);
}

}  // namespace
}  // namespace sandbox::testing
