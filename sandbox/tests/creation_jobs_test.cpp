// Creation jobs: one job per request key, versioned drafts, preview and confirm with the input
// hash and its expiry, step-by-step execution on the sandbox clock into real records, and the
// settlement of failed and unknown steps (retry, reconcile, recover) and cancellation.
#include "support.hpp"

namespace sandbox::testing {
namespace {

class CreationJobs : public ServiceTest {
  protected:
    // Takes the first product whose selectable flag is true from up to 50 products of acct-0001.
    // An item without the flag counts as not selectable because value() falls back to false. Both
    // the profile and the SKU are asserted non-empty, because every input() built later depends on
    // them.
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        m_profile = call("GET", "/ads/accounts/acct-0001").value("profileId", "");
        ASSERT_FALSE(m_profile.empty());
        Json page = call("GET", "/ads/creation-jobs/products?accountId=acct-0001&pageSize=50");
        for (const auto& p : page["items"]) {
            if (p.value("selectable", false)) {
                m_sku = p["sku"].get<std::string>();
                break;
            }
        }
        ASSERT_FALSE(m_sku.empty());
    }

    // Sends a GET for "GET" and a POST for any other method, under /api/v1 with the operator
    // token. A null body goes out as "{}". The status check is non-fatal, so the parsed body is
    // still returned on a mismatch; a transport failure returns a null Json.
    Json call(const std::string& method, const std::string& path, const Json& body = Json(),
              int expected = 200) const {
        auto c = client();
        std::string url = "/api/v1" + path;
        auto r = method == "GET" ? c.Get(url, bearer(m_token))
                                 : c.Post(url, bearer(m_token), body.is_null() ? "{}" : body.dump(),
                                          "application/json");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, expected) << method << " " << path << ": " << r->body;
        return body_of(r);
    }

    // A complete sponsored-products input for acct-0001 with the fixture's SKU and two keywords.
    // The second keyword's empty bid passes preview, as the step-by-step test shows. Tests copy
    // this and alter single fields to build the refused variants.
    Json input(const std::string& name = "Trail socks launch") const {
        return {{"accountId", "acct-0001"},
                {"profileId", m_profile},
                {"campaignType", "sponsoredProducts"},
                {"name", name},
                {"startDate", "2026-12-14"},
                {"budget", "12.50"},
                {"currency", "USD"},
                {"strategy", "LEGACY_FOR_SALES"},
                {"targeting", "keywords"},
                {"adGroupName", "Socks group"},
                {"bid", "0.60"},
                {"skus", {m_sku}},
                {"keywords",
                 {{{"text", "trail socks"}, {"match", "EXACT"}, {"bid", "0.70"}},
                  {{"text", "hiking socks"}, {"match", "PHRASE"}, {"bid", ""}}}},
                {"asins", Json::array()}};
    }

    // Defaults to 201 because a new request key creates a job. Saving again under a key already
    // used answers 200 with the existing job.
    Json save(const std::string& key, const Json& in, int expected = 201) const {
        return call("POST", "/ads/creation-jobs", {{"requestKey", key}, {"input", in}}, expected);
    }

    // Each action carries the version of the job object passed in, not the version the service
    // currently holds. Handing in an older snapshot is therefore how the tests reach the
    // stale-version refusal with 409.
    Json act(const Json& job, const std::string& action, Json body = Json::object(),
             int expected = 200) const {
        body["version"] = job["version"];
        return call("POST", "/ads/creation-jobs/" + job["id"].get<std::string>() + "/" + action,
                    body, expected);
    }

    // The draft, preview and confirm path under a fresh key. It echoes the hash the preview
    // returned, and the confirm answer is the queued job.
    Json confirmed(const Json& in) const {
        Json job = act(save(next_key(), in), "preview");
        return act(job, "confirm", {{"inputHash", job["inputHash"]}});
    }

    Json reload(const Json& job) const {
        return call("GET", "/ads/creation-jobs/" + job["id"].get<std::string>());
    }

    // Job steps run on the sandbox clock, so the tests move that clock instead of waiting in real
    // time.
    void advance(std::int64_t ms) const { ASSERT_TRUE(control("/clock/advance", {{"ms", ms}})); }

    // Sets the outcome the sandbox gives to operations of one family, such as keywords. The tests
    // then check the job and step states that outcome leads to.
    void script(const std::string& family, const std::string& outcome) const {
        auto r = control("/ads/outcomes", {{"family", family}, {"outcome", outcome}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }

    // Counts campaigns with exactly this name. It also asserts that each one is paused, since
    // records made by a job are created in that state.
    std::size_t campaigns_named(const std::string& name) const {
        Json all = call("GET", "/ads/campaigns?accountId=acct-0001&campaignType=sponsoredProducts");
        std::size_t n = 0;
        for (const auto& c : all) {
            if (c.value("campaignName", "") != name) continue;
            EXPECT_EQ(c["state"], "paused");
            ++n;
        }
        return n;
    }

    // Counts non-negative keywords with exactly this text across the whole account, so a result of
    // 1 shows that a settled step did not create a duplicate.
    std::size_t keywords_named(const std::string& text) const {
        Json all = call("GET", "/ads/keywords?accountId=acct-0001&isNegative=false");
        std::size_t n = 0;
        for (const auto& k : all) n += k.value("keywordText", "") == text ? 1 : 0;
        return n;
    }

    // Returns an empty string when no step has this key, so a comparison fails instead of
    // throwing.
    static std::string state_of(const Json& job, const std::string& step) {
        for (const auto& s : job["steps"])
            if (s["key"] == step) return s["state"].get<std::string>();
        return "";
    }

    // m_keys is mutable so that const helpers can mint "key-1", "key-2" and so on. These never
    // equal the literal keys such as "key-a" that tests pass themselves.
    std::string next_key() const { return "key-" + std::to_string(++m_keys); }

    std::string m_token;
    std::string m_profile;
    std::string m_sku;
    mutable int m_keys = 0;
};

TEST_F(CreationJobs, ARequestKeyMakesOneJobAndDraftsAreVersioned) {
    Json first = save("key-a", input());
    EXPECT_EQ(first["status"], "draft");
    EXPECT_EQ(first["version"], 1);
    // The second save reuses key-a with a different name: it returns the same job, and the stored
    // input keeps the first name.
    Json again = save("key-a", input("Another name"), 200);
    EXPECT_EQ(again["id"], first["id"]);
    EXPECT_EQ(again["input"]["name"], "Trail socks launch");
    EXPECT_EQ(call("GET", "/ads/creation-jobs?accountId=acct-0001").size(), 1u);

    // An explicit draft action with the current version replaces the input and raises the version
    // from 1 to 2.
    Json updated = act(first, "draft", {{"input", input("Renamed")}});
    EXPECT_EQ(updated["version"], 2);
    EXPECT_EQ(updated["input"]["name"], "Renamed");
    // The first version is stale now.
    act(first, "draft", {{"input", input("Lost edit")}}, 409);
    // Preview also checks the version, so the stale snapshot is refused here too, and neither
    // refused call changed the stored input.
    act(first, "preview", Json::object(), 409);
    EXPECT_EQ(reload(first)["input"]["name"], "Renamed");
}

TEST_F(CreationJobs, InvalidInputsAreRefused) {
    Json other_account = input();
    other_account["accountId"] = "acct-9999";
    save("key-bad-1", other_account, 404);
    // A 129-character name is refused at save time with 422, while the blank name below is still
    // accepted as a draft.
    Json long_name = input(std::string(129, 'n'));
    save("key-bad-2", long_name, 422);
    // A save without a requestKey is refused with 422.
    call("POST", "/ads/creation-jobs", {{"input", input()}}, 422);
    // A draft may be incomplete; its preview may not.
    Json nameless = input("  ");
    Json draft = save("key-bad-3", nameless);
    act(draft, "preview", Json::object(), 422);
    Json no_skus = input();
    no_skus["skus"] = Json::array();
    act(save("key-bad-4", no_skus), "preview", Json::object(), 422);
    // Both an unknown id and a malformed id answer 404.
    call("GET", "/ads/creation-jobs/job-999999", Json(), 404);
    call("GET", "/ads/creation-jobs/not-a-job", Json(), 404);
}

TEST_F(CreationJobs, PreviewIsConfirmedOnlyWithItsHashBeforeItExpires) {
    Json job = act(save("key-p", input()), "preview");
    EXPECT_EQ(job["status"], "ready");
    EXPECT_FALSE(job["inputHash"].get<std::string>().empty());
    EXPECT_TRUE(job["previewExpiresAt"].is_string());
    ASSERT_EQ(job["steps"].size(), 4u);
    EXPECT_EQ(state_of(job, "keywords"), "pending");
    // A hash that differs from the one the preview returned is refused with 409.
    act(job, "confirm", {{"inputHash", "0000"}}, 409);

    // Sixteen minutes on the sandbox clock takes the preview past its expiry. The confirm is still
    // a 409, but its message names the expiry.
    advance(16 * 60'000);
    Json expired = act(job, "confirm", {{"inputHash", job["inputHash"]}}, 409);
    EXPECT_NE(expired["message"].get<std::string>().find("expired"), std::string::npos);
    // The same snapshot can preview again, so the refused confirms did not advance the version.
    // The new hash and expiry then confirm into queued.
    Json again = act(job, "preview");
    Json queued = act(again, "confirm", {{"inputHash", again["inputHash"]}});
    EXPECT_EQ(queued["status"], "queued");
}

TEST_F(CreationJobs, ConfirmedJobRunsStepByStepIntoPausedRecords) {
    Json job = confirmed(input("Step by step"));
    EXPECT_EQ(job["status"], "queued");
    // After 1.6 seconds only the campaign step has succeeded and the ad group step is still
    // pending: steps run one at a time on the clock.
    advance(1'600);
    Json partway = reload(job);
    EXPECT_EQ(partway["status"], "running");
    EXPECT_EQ(state_of(partway, "campaign"), "succeeded");
    EXPECT_EQ(state_of(partway, "adGroup"), "pending");
    // Ten more seconds complete all four steps, and each step records the platform id of the
    // record it made.
    advance(10'000);
    Json done = reload(job);
    EXPECT_EQ(done["status"], "succeeded");
    for (const auto& s : done["steps"]) {
        EXPECT_EQ(s["state"], "succeeded") << s["key"];
        EXPECT_FALSE(s["platformId"].get<std::string>().empty());
    }
    EXPECT_EQ(campaigns_named("Step by step"), 1u);
    EXPECT_EQ(keywords_named("hiking socks"), 1u);
    // Versions moved on with the execution; an old version is refused.
    act(job, "cancel", Json::object(), 409);
}

TEST_F(CreationJobs, ABrandCreativeAdvertisesTheAsinsItNames) {
    Json page = call("GET", "/ads/creation-jobs/products?accountId=acct-0001&pageSize=50");
    ASSERT_FALSE(page["items"].empty());
    // Uses the ASIN of the first listed product. For a brand campaign the products come from
    // brand.productAsins, so skus is emptied.
    const std::string asin = page["items"][0].value("asin", "");
    ASSERT_FALSE(asin.empty());
    Json in = input("Brand video");
    in["campaignType"] = "sponsoredBrands";
    in["strategy"] = "MANUAL";
    in["skus"] = Json::array();
    in["brand"] = {{"format", "video"},
                   {"brandEntityId", "ENTITY1"},
                   {"videoAssetId", "video-1"},
                   {"productAsins", {asin}}};
    const auto advertising = [&] {
        Json ads = call("GET", "/ads/product-ads?accountId=acct-0001&campaignType=sponsoredBrands");
        std::size_t n = 0;
        for (const auto& ad : ads) n += ad.value("asin", "") == asin ? 1 : 0;
        return n;
    };
    // Counting before the job makes the check independent of ads that already advertise this ASIN;
    // the job must add exactly one.
    const std::size_t before = advertising();
    Json job = confirmed(in);
    advance(10'000);
    ASSERT_EQ(reload(job)["status"], "succeeded");
    EXPECT_EQ(advertising(), before + 1);
}

TEST_F(CreationJobs, AFailedStepIsRetriedAlone) {
    script("keywords", "failed");
    Json job = confirmed(input("Retry me"));
    advance(10'000);
    Json failed = reload(job);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(state_of(failed, "keywords"), "failed");
    EXPECT_TRUE(failed.contains("error"));
    // Recover is refused for a failed job; in the tests it applies only to a step left unknown.
    act(failed, "recover", Json::object(), 409);

    // The reloaded snapshot carries the current version, so retry is accepted and requeues the
    // job.
    Json retried = act(failed, "retry");
    EXPECT_EQ(retried["status"], "queued");
    advance(10'000);
    EXPECT_EQ(reload(job)["status"], "succeeded");
    // One campaign after the retry shows the earlier succeeded steps were not run again.
    EXPECT_EQ(campaigns_named("Retry me"), 1u);
    EXPECT_EQ(keywords_named("trail socks"), 1u);
}

TEST_F(CreationJobs, AnUnknownStepIsReconciledWithItsPlatformIdWithoutDuplicates) {
    // unknownApplied makes the keyword step end in doubt although the keyword was in fact created.
    script("keywords", "unknownApplied");
    Json job = confirmed(input("Reconcile me"));
    advance(10'000);
    Json unknown = reload(job);
    ASSERT_EQ(unknown["status"], "unknown");
    EXPECT_EQ(state_of(unknown, "keywords"), "unknown");
    // Never retried blindly, nor resumed past a step in doubt.
    act(unknown, "retry", Json::object(), 409);
    act(unknown, "recover", Json::object(), 409);

    // Finds the platform id of the created keyword, and the id of some other keyword to use as a
    // wrong answer.
    Json keywords = call("GET", "/ads/keywords?accountId=acct-0001&isNegative=false");
    std::string platform_id;
    std::string stranger;
    for (const auto& k : keywords) {
        if (k.value("keywordText", "") == "trail socks")
            platform_id = k.value("amazonKeywordId", "");
        else if (stranger.empty())
            stranger = k.value("amazonKeywordId", "");
    }
    ASSERT_FALSE(platform_id.empty());
    // A real keyword id that is not this step's record is refused with 409. The string "12ab" is
    // refused with 422 instead.
    act(unknown, "reconcile", {{"stepKey", "keywords"}, {"platformId", stranger}}, 409);
    act(unknown, "reconcile", {{"stepKey", "keywords"}, {"platformId", "12ab"}}, 422);
    // The matching id settles the step as succeeded. The job then runs on, and the counts of 1
    // show nothing was created twice.
    Json settled =
        act(unknown, "reconcile", {{"stepKey", "keywords"}, {"platformId", platform_id}});
    EXPECT_EQ(state_of(settled, "keywords"), "succeeded");
    advance(10'000);
    EXPECT_EQ(reload(job)["status"], "succeeded");
    EXPECT_EQ(keywords_named("trail socks"), 1u);
    EXPECT_EQ(campaigns_named("Reconcile me"), 1u);
}

TEST_F(CreationJobs, AnUnknownStepThatLeftNothingResumesAfterTheLookUp) {
    // unknownNotApplied leaves the step in doubt with no keyword created, which the zero count
    // confirms.
    script("keywords", "unknownNotApplied");
    Json job = confirmed(input("Lost answer"));
    advance(10'000);
    Json unknown = reload(job);
    ASSERT_EQ(unknown["status"], "unknown");
    EXPECT_EQ(keywords_named("trail socks"), 0u);
    // Recover puts the keyword step back to pending, and the clock then runs it once.
    Json resumed = act(unknown, "recover");
    EXPECT_EQ(state_of(resumed, "keywords"), "pending");
    advance(10'000);
    EXPECT_EQ(reload(job)["status"], "succeeded");
    EXPECT_EQ(keywords_named("trail socks"), 1u);
    EXPECT_EQ(campaigns_named("Lost answer"), 1u);
}

TEST_F(CreationJobs, OnlyJobsNotStartedAreCancelled) {
    Json draft = save("key-c", input());
    // A draft and a queued job can both be cancelled.
    EXPECT_EQ(act(draft, "cancel")["status"], "cancelled");
    Json queued = confirmed(input("Cancelled early"));
    EXPECT_EQ(act(queued, "cancel")["status"], "cancelled");
    advance(10'000);
    // The cancelled queued job creates no campaign, even after enough clock time for a full run.
    EXPECT_EQ(campaigns_named("Cancelled early"), 0u);
    Json running = confirmed(input("Too late"));
    // After 1.6 seconds the campaign step has run, so the job has started and cancel is refused
    // with 409.
    advance(1'600);
    act(reload(running), "cancel", Json::object(), 409);
}

TEST_F(CreationJobs, TheCampaignJoinsThePortfolioChosenFromThePortfolioList) {
    Json portfolios = call("GET", "/ads/portfolios?accountId=acct-0001");
    ASSERT_FALSE(portfolios.empty());
    // Takes the first portfolio in the list. The campaign the job creates must carry that id.
    std::string portfolio = portfolios[0]["id"];
    Json in = input("Into a portfolio");
    in["portfolioId"] = portfolio;
    Json job = confirmed(in);
    advance(1'600);
    reload(job);
    advance(10'000);
    ASSERT_EQ(reload(job)["status"], "succeeded");
    Json all = call("GET", "/ads/campaigns?accountId=acct-0001&campaignType=sponsoredProducts");
    auto made = std::find_if(all.begin(), all.end(), [](const Json& c) {
        return c.value("campaignName", "") == "Into a portfolio";
    });
    ASSERT_NE(made, all.end());
    EXPECT_EQ((*made)["portfolioId"], portfolio);
}

}  // namespace
}  // namespace sandbox::testing
