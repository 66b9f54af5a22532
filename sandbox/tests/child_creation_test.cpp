// Creation of child records by request key, the settlement of lost answers (check and
// reconcile), the attempt lists and candidates, and the row actions (archive, rename).
#include "support.hpp"

namespace sandbox::testing {
namespace {

// Drives the keyword and product-target creation endpoints as the operator, checking that a
// request key yields at most one record and how lost answers are later settled. SetUp signs in and
// takes the first enabled sponsored-products ad group, which every body from keyword() points at.
// call() wraps send() with a status expectation and returns the parsed body. script() asks the
// control endpoint for the outcome that creations of a family should get, and open_attempts() and
// keywords_named() read back the unresolved attempts and visible records the tests assert on.
class ChildCreation : public ServiceTest {
  protected:
    // Every test needs an existing ad group to attach keywords to; if the list is empty or not an
    // array, the ASSERT ends SetUp with a fatal failure and gtest does not run the test body.
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        Json groups = call("GET",
                           "/ads/ad-groups?accountId=acct-0001&campaignType=sponsoredProducts"
                           "&state=enabled");
        ASSERT_TRUE(groups.is_array() && !groups.empty());
        m_group = groups[0]["id"].get<std::string>();
    }

    // Prefixes the API version and adds the operator's bearer token. A null body is sent as an
    // empty object. GET and DELETE send no body, and any method other than GET, PATCH or DELETE
    // falls through to POST.
    httplib::Result send(const std::string& method, const std::string& path,
                         const Json& body = Json()) const {
        auto c = client();
        std::string url = "/api/v1" + path;
        std::string text = body.is_null() ? "{}" : body.dump();
        if (method == "GET") return c.Get(url, bearer(m_token));
        if (method == "PATCH") return c.Patch(url, bearer(m_token), text, "application/json");
        if (method == "DELETE") return c.Delete(url, bearer(m_token));
        return c.Post(url, bearer(m_token), text, "application/json");
    }

    // The default expectation is 200; creation tests pass 201, 409, 422, 404 or 504 explicitly.
    // Both checks are non-fatal, so on a transport failure the test goes on with a null Json and
    // its own assertions on that value report the failure.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200) const {
        auto r = send(method, path, body);
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected) << method << " " << path << ": " << r->body;
        return body_of(r);
    }

    // The key is what ties retries, checks and reconciliations to one creation attempt; the
    // default text is the phrase that keywords_named counts.
    Json keyword(const std::string& key, const std::string& text = "trail socks") const {
        return {{"adGroupId", m_group},
                {"keywordText", text},
                {"matchType", "exact"},
                {"bid", 0.75},
                {"campaignType", "sponsoredProducts"},
                {"isNegative", false},
                {"requestKey", key}};
    }

    // status is the HTTP code of the scripted upstream answer; it defaults to 502, and
    // ADefinitiveRefusalClosesTheAttempt passes 422.
    void script(const std::string& family, const std::string& outcome, int status = 502) const {
        auto r = control("/ads/outcomes",
                         {{"family", family}, {"outcome", outcome}, {"status", status}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }

    // Counts the account's non-negative keywords whose text matches exactly, so a duplicate
    // creation would show as 2. An entry without keywordText counts as no match.
    std::size_t keywords_named(const std::string& text) const {
        Json all = call("GET", "/ads/keywords?accountId=acct-0001&isNegative=false");
        std::size_t n = 0;
        for (const auto& k : all) n += k.value("keywordText", "") == text ? 1 : 0;
        return n;
    }

    // The tests read only the items of the answer to an empty cursor.
    Json open_attempts(const std::string& family) const {
        return call("GET", "/ads/" + family + "/creation-attempts?accountId=acct-0001&cursor=");
    }

    std::string m_token;
    std::string m_group;
};

TEST_F(ChildCreation, ARequestKeyMakesAtMostOneRecord) {
    Json first = call("POST", "/ads/keywords", keyword("key-once"), 201);
    ASSERT_TRUE(first.contains("id"));
    // The replay expects the default 200 instead of 201, so the existing record is returned and
    // nothing new is made.
    Json again = call("POST", "/ads/keywords", keyword("key-once"));
    EXPECT_EQ(again["id"], first["id"]);
    EXPECT_EQ(keywords_named("trail socks"), 1u);
    EXPECT_TRUE(open_attempts("keywords")["items"].empty());
    // The same key for another family is another request, refused.
    Json target{{"adGroupId", m_group},
                {"targetKind", "asin"},
                {"targetValue", "B000000001"},
                {"campaignType", "sponsoredProducts"},
                {"requestKey", "key-once"}};
    call("POST", "/ads/product-targets", target, 409);
}

// With unknownApplied the keyword is made upstream but the answer is lost. The service answers 504
// with status unknown and keeps an open attempt that holds the original request.
TEST_F(ChildCreation, ALostAnswerAfterTheChangeIsSettledByACheck) {
    script("keywords", "unknownApplied");
    Json lost = call("POST", "/ads/keywords", keyword("key-lost"), 504);
    EXPECT_EQ(lost["status"], "unknown");
    Json attempts = open_attempts("keywords")["items"];
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0]["request"]["requestKey"], "key-lost");
    EXPECT_EQ(attempts[0]["campaignType"], "sponsoredProducts");
    EXPECT_FALSE(attempts[0]["campaignName"].get<std::string>().empty());
    // Sending it again creates nothing while the outcome is open.
    Json repeat = call("POST", "/ads/keywords", keyword("key-lost"), 409);
    EXPECT_EQ(repeat["status"], "unknown");

    // checkOnly turns the post into a look-up of the open attempt's result. Here the change was
    // applied, so the keyword comes back with 200 and the attempt closes. The count staying at 1
    // shows the check made no second copy.
    Json check = keyword("key-lost");
    check["checkOnly"] = true;
    Json settled = call("POST", "/ads/keywords", check);
    EXPECT_EQ(settled["keywordText"], "trail socks");
    EXPECT_TRUE(open_attempts("keywords")["items"].empty());
    EXPECT_EQ(keywords_named("trail socks"), 1u);
}

// With unknownNotApplied the lost answer hid a change that never happened. The check then answers
// 404 with status rejected, closes the attempt and creates nothing.
TEST_F(ChildCreation, ALostAnswerBeforeTheChangeIsRejectedByTheCheck) {
    script("keywords", "unknownNotApplied");
    call("POST", "/ads/keywords", keyword("key-never"), 504);
    Json check = keyword("key-never");
    check["checkOnly"] = true;
    Json answer = call("POST", "/ads/keywords", check, 404);
    EXPECT_EQ(answer["status"], "rejected");
    EXPECT_EQ(keywords_named("trail socks"), 0u);
    EXPECT_TRUE(open_attempts("keywords")["items"].empty());
    // A fresh key creates it.
    call("POST", "/ads/keywords", keyword("key-fresh"), 201);
    EXPECT_EQ(keywords_named("trail socks"), 1u);
}

// A scripted 422 failure is a definite answer, so unlike the 504 cases no attempt is left open.
TEST_F(ChildCreation, ADefinitiveRefusalClosesTheAttempt) {
    script("keywords", "failed", 422);
    Json refused = call("POST", "/ads/keywords", keyword("key-refused"), 422);
    EXPECT_EQ(refused["status"], "rejected");
    EXPECT_TRUE(open_attempts("keywords")["items"].empty());
    EXPECT_EQ(keywords_named("trail socks"), 0u);
}

// Product targets can also be settled by naming the created entity. creation-candidates lists the
// matching upstream records for the key, here exactly one and no further page, and that platformId
// is sent back as reconcilePlatformId.
TEST_F(ChildCreation, AProductTargetIsReconciledByACandidateId) {
    script("product-targets", "unknownApplied");
    Json target{{"adGroupId", m_group},
                {"targetKind", "asin"},
                {"targetValue", "B0CANDIDAT"},
                {"bid", 0.9},
                {"campaignType", "sponsoredProducts"},
                {"isNegative", false},
                {"requestKey", "key-target"}};
    call("POST", "/ads/product-targets", target, 504);
    Json found = call("POST", "/ads/product-targets/creation-candidates",
                      {{"requestKey", "key-target"}, {"offset", 0}});
    ASSERT_EQ(found["items"].size(), 1u);
    EXPECT_TRUE(found["nextOffset"].is_null());
    std::string platform = found["items"][0]["platformId"].get<std::string>();

    struct Case {
        std::string id;
        int status;
        const char* why;
    };
    // Malformed ids answer 422 and an id that matches nothing answers 409. After each one the
    // single open attempt must still be there, so only the real candidate id closes it.
    const Case refused[] = {
        {"12345678901234567890", 422, "twenty digits is not an Amazon id"},
        {"12ab", 422, "letters are not an Amazon id"},
        {"1", 409, "no such entity: the attempt stays open"},
    };
    for (const auto& c : refused) {
        Json body = target;
        body["reconcilePlatformId"] = c.id;
        call("POST", "/ads/product-targets", body, c.status);
        EXPECT_EQ(open_attempts("product-targets")["items"].size(), 1u) << c.why;
    }
    // Reconciling with the candidate returns the target with amazonTargetId equal to that id and
    // empties the open list.
    Json body = target;
    body["reconcilePlatformId"] = platform;
    Json settled = call("POST", "/ads/product-targets", body);
    EXPECT_EQ(settled["amazonTargetId"], platform);
    EXPECT_TRUE(open_attempts("product-targets")["items"].empty());
}

// Each invalid body goes through send() rather than call(), so the status is compared per case
// with the body in the failure message. None of them may leave an open keyword attempt behind.
TEST_F(ChildCreation, CreationsAreValidated) {
    struct Case {
        std::string path;
        Json body;
        int status;
    };
    Json bad_match = keyword("v1");
    bad_match["matchType"] = "fuzzy";
    // std::string(81, 'a') makes an 81-letter keyword text, which the endpoint refuses with 422.
    Json long_text = keyword("v2", std::string(81, 'a'));
    Json wrong_type = keyword("v3");
    wrong_type["campaignType"] = "sponsoredDisplay";
    Json no_group = keyword("v4");
    // An unknown ad group answers 404, while the field errors in the other cases answer 422.
    no_group["adGroupId"] = "agp-999999";
    Json zero_bid = keyword("v5");
    zero_bid["bid"] = 0;
    const Case cases[] = {
        {"/ads/keywords", bad_match, 422},
        {"/ads/keywords", long_text, 422},
        {"/ads/keywords", wrong_type, 422},
        {"/ads/keywords", no_group, 404},
        {"/ads/keywords", zero_bid, 422},
        {"/ads/ad-groups", {{"campaignId", "cmp-1"}, {"name", ""}, {"campaignType", "x"}}, 422},
        {"/ads/product-ads",
         {{"adGroupId", m_group}, {"asin", "short"}, {"campaignType", "sponsoredProducts"}},
         422},
    };
    for (const auto& c : cases) {
        auto r = send("POST", c.path, c.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.body.dump() << ": " << r->body;
    }
    EXPECT_TRUE(open_attempts("keywords")["items"].empty());
}

// Archiving is a DELETE that returns the record in state archived instead of removing it.
TEST_F(ChildCreation, ArchiveAndRename) {
    Json made = call("POST", "/ads/keywords", keyword("key-archive"), 201);
    std::string id = made["id"].get<std::string>();
    Json archived = call("DELETE", "/ads/keywords/" + id);
    EXPECT_EQ(archived["state"], "archived");
    // Archived records do not come back.
    call("PATCH", "/ads/keywords/" + id, {{"state", "enabled"}}, 409);

    // The rename trims the spaces around the name, so '  Renamed group ' comes back as 'Renamed
    // group'. defaultBid changes in the same patch.
    Json renamed = call("PATCH", "/ads/ad-groups/" + m_group,
                        {{"name", "  Renamed group "}, {"defaultBid", 1.25}});
    EXPECT_EQ(renamed["name"], "Renamed group");
    EXPECT_DOUBLE_EQ(renamed["defaultBid"].get<double>(), 1.25);
    // A 257-character name is refused. Patching a keyword with a name field is also 422, and
    // deleting an unknown product target is 404.
    call("PATCH", "/ads/ad-groups/" + m_group, {{"name", std::string(257, 'n')}}, 422);
    call("PATCH", "/ads/keywords/" + id, {{"name", "x"}}, 422);
    call("DELETE", "/ads/product-targets/ptg-999999", Json(), 404);
}

// The analyst role gets 403 on every creation, candidate, attempt-list and archive route. The
// POSTs carry an empty object and the DELETEs name ids that need not exist, so the permission
// answer has to come before body validation (422) or look-up (404).
TEST_F(ChildCreation, CreationAndArchiveNeedTheirPermissions) {
    struct Case {
        std::string method;
        std::string path;
    };
    const Case cases[] = {
        {"POST", "/ads/ad-groups"},
        {"POST", "/ads/keywords"},
        {"POST", "/ads/product-targets"},
        {"POST", "/ads/product-ads"},
        {"POST", "/ads/product-targets/creation-candidates"},
        {"GET", "/ads/keywords/creation-attempts"},
        {"GET", "/ads/product-target-creation-attempts"},
        {"DELETE", "/ads/keywords/kwd-1"},
        {"DELETE", "/ads/ad-groups/agp-1"},
    };
    // One analyst token serves all cases; each request builds its own client.
    auto headers = bearer(token_for("analyst"));
    for (const auto& c : cases) {
        std::string path = "/api/v1" + c.path;
        auto r = c.method == "GET"      ? client().Get(path, headers)
                 : c.method == "DELETE" ? client().Delete(path, headers)
                                        : client().Post(path, headers, "{}", "application/json");
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, 403) << c.method << " " << c.path << ": " << r->body;
    }
}

}  // namespace
}  // namespace sandbox::testing
