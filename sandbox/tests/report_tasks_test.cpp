// Report tasks on the sandbox clock: a request waits, is requested, downloaded and ingested one
// step at a time; scripted failures and delays strike at their stage; a failed task can be retried;
// the latest 500 are kept; bad requests are refused in words.
#include "support.hpp"

namespace sandbox::testing {
namespace {

// One clock step in milliseconds. Advancing the sandbox clock by one step moves a task one stage
// in these tests, so steps(5) advances 100,000 ms.
constexpr std::int64_t k_step_ms = 20'000;

class ReportTasks : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
    }

    httplib::Result request(const Json& body) const {
        return post_json("/api/v1/ads/reports/request", body, bearer(m_token));
    }

    // A valid request body. CapabilitiesAndBadRequests overwrites one field of it per case to
    // build each bad request.
    static Json report_body(const char* kind = "sp_campaigns") {
        return {{"accountId", "acct-0001"}, {"reportKind", kind},      {"startDate", "2026-11-01"},
                {"endDate", "2026-11-30"},  {"dimension", "campaign"}, {"granularity", "daily"}};
    }

    // Returns the new job id, or an empty string if there was no response or no jobId. EXPECT is
    // used instead of ASSERT because gtest's ASSERT macros only work in functions returning void.
    std::string requested(const char* kind = "sp_campaigns") const {
        auto r = request(report_body(kind));
        EXPECT_TRUE(r);
        if (!r) return "";
        EXPECT_EQ(r->status, 201) << r->body;
        return body_of(r).value("jobId", "");
    }

    // Finds the task with this id in the account's task list. If it is missing, the failure is
    // recorded and an empty object is returned, so callers' value() lookups fall back to their
    // defaults.
    Json task(const std::string& id) const {
        Json tasks =
            body_of(client().Get("/api/v1/ads/reports/tasks?accountId=acct-0001", bearer(m_token)));
        for (const auto& t : tasks) {
            if (t["id"] == id) return t;
        }
        ADD_FAILURE() << "no task " << id << " in " << tasks.dump();
        return Json::object();
    }

    // Advances the sandbox clock through the control route by `count` whole steps.
    void steps(int count) const {
        ASSERT_TRUE(control("/clock/advance", {{"ms", k_step_ms * count}}));
    }

    // "status/stage" of the task as the list shows it.
    std::string state(const std::string& id) const {
        // A waiting task has no stage, so it reads "waiting/-"; a missing status reads as "?".
        Json t = task(id);
        return t.value("status", "?") + "/" + t.value("stage", "-");
    }

    std::string m_token;
};

// The state is read before each of five steps, giving six reads. The last two reads both expect
// completed/ready, which shows a finished task stays put.
TEST_F(ReportTasks, RequestMovesThroughEveryStageOnTheClock) {
    std::string id = requested();
    ASSERT_FALSE(id.empty());
    const char* expected[] = {"waiting/-",        "active/requesting", "active/downloading",
                              "active/ingesting", "completed/ready",   "completed/ready"};
    for (const char* e : expected) {
        EXPECT_EQ(state(id), e);
        steps(1);
    }
    EXPECT_EQ(task(id)["reportKind"], "sp_campaigns");
    EXPECT_EQ(task(id)["from"], "2026-11-01");
}

TEST_F(ReportTasks, ScriptedFailureIsRetriedToCompletion) {
    // The failure is scripted before the task is requested, so it strikes that task's downloading
    // stage with the given message.
    ASSERT_TRUE(control(
        "/report-tasks/outcomes",
        {{"outcome", "failed"}, {"stage", "downloading"}, {"message", "Report download expired"}}));
    std::string id = requested();
    auto retry = [&] {
        return post_json("/api/v1/ads/reports/tasks/" + id + "/retry", {{"accountId", "acct-0001"}},
                         bearer(m_token));
    };
    // Retrying a task that has not failed is refused with 409 and an explanation.
    auto early = retry();
    ASSERT_TRUE(early);
    EXPECT_EQ(early->status, 409) << early->body;
    EXPECT_NE(message_of(early).find("only a failed task"), std::string::npos);

    // After five steps the task is failed at downloading and carries the scripted error text.
    steps(5);
    Json failed = task(id);
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["stage"], "downloading");
    EXPECT_EQ(failed["error"], "Report download expired");

    auto again = retry();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    // A successful retry returns the task to waiting and drops the error. Four more steps then
    // carry it to ready, so the scripted failure does not strike a second time.
    EXPECT_EQ(state(id), "waiting/-");
    EXPECT_FALSE(task(id).contains("error"));
    steps(4);
    EXPECT_EQ(state(id), "completed/ready");

    auto elsewhere = post_json("/api/v1/ads/reports/tasks/" + id + "/retry",
                               {{"accountId", "acct-0002"}}, bearer(m_token));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 404);
}

TEST_F(ReportTasks, DelayedTaskWaitsAStepAndResumes) {
    // Scripts a delay at the requesting stage with queueUnavailable. One step shows the task
    // delayed with that flag and an error text. The next step resumes requesting, and three more
    // steps finish it.
    ASSERT_TRUE(
        control("/report-tasks/outcomes",
                {{"outcome", "delayed"}, {"stage", "requesting"}, {"queueUnavailable", true}}));
    std::string id = requested();
    steps(1);
    Json delayed = task(id);
    EXPECT_EQ(delayed["status"], "delayed");
    EXPECT_TRUE(delayed["queueUnavailable"].get<bool>());
    EXPECT_FALSE(delayed.value("error", "").empty());
    steps(1);
    EXPECT_EQ(state(id), "active/requesting");
    steps(3);
    EXPECT_EQ(state(id), "completed/ready");
}

TEST_F(ReportTasks, LatestFiveHundredAreKept) {
    // With stepMs set to 0, 501 tasks are requested, and the clock moves 1 ms before each one
    // after the first. Only 500 are listed, the first one is gone, and the first listed task is
    // still waiting.
    ASSERT_TRUE(control("/report-tasks/settings", {{"stepMs", 0}}));
    std::string first = requested();
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(control("/clock/advance", {{"ms", 1}}));
        ASSERT_FALSE(requested().empty());
    }
    Json tasks =
        body_of(client().Get("/api/v1/ads/reports/tasks?accountId=acct-0001", bearer(m_token)));
    ASSERT_EQ(tasks.size(), 500u);
    for (const auto& t : tasks) EXPECT_NE(t["id"], first);
    EXPECT_EQ(tasks[0]["status"], "waiting");
}

TEST_F(ReportTasks, CapabilitiesAndBadRequests) {
    // By default sb_keywords is offered and sp_purchased_product is not. Narrowing requestKinds to
    // sp_campaigns then changes the advertised list.
    Json caps = body_of(client().Get("/api/v1/ads/reports/capabilities", bearer(m_token)));
    ASSERT_TRUE(caps["requestKinds"].is_array());
    auto kinds = caps["requestKinds"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "sb_keywords"), kinds.end());
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), "sp_purchased_product"), kinds.end());

    ASSERT_TRUE(control("/report-tasks/settings", {{"requestKinds", {"sp_campaigns"}}}));
    caps = body_of(client().Get("/api/v1/ads/reports/capabilities", bearer(m_token)));
    EXPECT_EQ(caps["requestKinds"], Json({"sp_campaigns"}));

    struct Case {
        Json patch;
        int status;
        const char* words;
    };
    // Once requestKinds is narrowed, a known kind is refused as "not accepted", while an unknown
    // kind is refused as "not available".
    const Case cases[] = {
        {{{"reportKind", "sb_keywords"}}, 422, "not accepted"},
        {{{"reportKind", "sp_everything"}}, 422, "not available"},
        {{{"startDate", "11/01/2026"}}, 422, "startDate must be a date"},
        {{{"endDate", "2026-10-01"}}, 422, "startDate must not be after endDate"},
        {{{"dimension", "shop"}}, 422, "dimension must be"},
        {{{"granularity", "hourly"}}, 422, "granularity"},
        {{{"accountId", "acct-9999"}}, 404, "acct-9999"},
    };
    for (const auto& c : cases) {
        Json body = report_body();
        // update overwrites only the patched key, so each case breaks exactly one field of an
        // otherwise valid body.
        body.update(c.patch);
        auto r = request(body);
        ASSERT_TRUE(r) << c.patch.dump();
        EXPECT_EQ(r->status, c.status) << c.patch.dump() << ": " << r->body;
        EXPECT_NE(message_of(r).find(c.words), std::string::npos) << r->body;
    }
    auto outsider =
        post_json("/api/v1/ads/reports/request", report_body(), bearer(token_for("outsider")));
    ASSERT_TRUE(outsider);
    EXPECT_EQ(outsider->status, 403);
}

}  // namespace
}  // namespace sandbox::testing
