// The creation-job protocol: save by request key, update the draft, preview, confirm, and settle
// the outcome (retry, reconcile, recover, cancel). Every mutation names the version it acts on.
#include <mutex>

#include "sandbox/ad_scope.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/creation_job.hpp"

namespace sandbox {
namespace {

// The scope set every creation-job route passes at registration, including the read-only
// capabilities and list routes.
const Scopes k_creation_scopes{"ads:campaign:manage", "ads:ad-group:create", "ads:ad:create",
                               "ads:product-target:create"};
// The cap for list_jobs. The query orders by id descending, so with 150 jobs in an account the 50
// with the lowest ids are left out.
constexpr std::size_t k_list_limit = 100;

// Execution advances on reads as well as writes; one job changes on one thread at a time.
std::mutex& jobs_mutex() {
    // This function-local static is built once on first use, which C++11 makes thread-safe, and
    // every handler below locks this same mutex.
    static std::mutex m;
    return m;
}

// This is a fixed answer that ignores the request and touches no job, so it takes no lock. It
// lists per campaign type the targeting kinds offered, for example products or audiences for
// sponsoredDisplay.
Outcome capabilities(RequestContext&) {
    return Reply::of(
        {{"campaignTypes", {"sponsoredProducts", "sponsoredDisplay", "sponsoredBrands"}},
         {"targetingByType",
          {{"sponsoredProducts", {"auto", "keywords", "products"}},
           {"sponsoredBrands", {"keywords", "products"}},
           {"sponsoredDisplay", {"products", "audiences"}}}},
         {"displayFormats", {"image", "video"}},
         {"brandFormats", {"productCollection", "storeSpotlight", "video"}}});
}

// The input's shape (a draft may be incomplete) and that its account and profile are the
// caller's.
Result<Json> read_input(RequestContext& ctx, const Json& body) {
    // A missing input, or an input that is an array or a string, fails here before any account
    // check runs.
    if (!body.contains("input") || !body["input"].is_object())
        return unprocessable("input must be an object");
    const Json& input = body["input"];
    auto account = TAVRIN_TRY(required_string(input, "accountId", 64));
    // A failed ownership check returns at once, so the profile query below runs only for an
    // account the caller owns.
    TAVRIN_TRY(owned_account(ctx, account));
    auto profile = TAVRIN_TRY(required_string(input, "profileId", 64));
    // Counts rows matching both ids, so a profile that belongs to a different account counts 0 and
    // answers not_found.
    auto known = TAVRIN_TRY(ctx.svc.db->scalar(
        "SELECT COUNT(*) FROM profiles WHERE account_id = ? AND id = ?", {account, profile}));
    if (known == 0) return not_found("no profile " + profile + " for this ad account");
    auto type = TAVRIN_TRY(required_string(input, "campaignType", 32));
    // Only the type string is checked here; the rest of a draft's content is not validated by this
    // function.
    if (!parse_ad_type(type)) return unprocessable("input.campaignType must be an ad type");
    // The results are discarded: these calls only reject a name field that is present but fails
    // optional_string's checks or its 128 limit.
    TAVRIN_TRY(optional_string(input, "name", 128));
    TAVRIN_TRY(optional_string(input, "adGroupName", 128));
    // The limit applies to the serialized text, 256 * 1024 = 262144 bytes. Because it is checked
    // last, a large input with a bad field reports the field error first.
    if (input.dump().size() > 256 * 1024) return unprocessable("input is too large");
    // Returns only the input object, not the whole request body.
    return input;
}

Result<std::int64_t> version_of(const Json& body) {
    // The version must lie in 1 to 2^53, the range of integers a double holds exactly.
    auto v = TAVRIN_TRY(optional_integer(body, "version", 1, 1LL << 53));
    // Absence yields an empty optional rather than an error, so this line makes the version
    // mandatory for every mutation.
    if (!v) return unprocessable("version is required");
    return *v;
}

// The job named by the path, brought up to the sandbox clock.
Result<CreationJob> current_job(RequestContext& ctx) {
    // param(1) is the id segment of the path. An unparseable id and a job that is absent for this
    // org give the same not_found text.
    auto id = parse_creation_job_id(ctx.param(1));
    if (!id) return not_found("no creation job " + ctx.param(1));
    // The lookup is scoped by the caller's org_id, so a job of another org is not found.
    auto job = TAVRIN_TRY(load_creation_job(ctx.svc, ctx.user().org_id, *id));
    if (!job) return not_found("no creation job " + ctx.param(1));
    // The job is advanced before any version comparison, so same_version compares against the job
    // as it stands now on the sandbox clock.
    TAVRIN_TRY(advance_creation_job(ctx.svc, *job));
    return std::move(*job);
}

// This is an optimistic check. A body with version 3 against a job now at 4 gets a conflict naming
// both numbers.
Result<void> same_version(const CreationJob& job, std::int64_t version) {
    if (job.version != version) {
        return conflict("This creation job has changed since version " + std::to_string(version) +
                        " (now " + std::to_string(job.version) + "); reload it and try again.");
    }
    return success();
}

// A change to the job the path names: the request body and the job, refused unless the body
// carries the job's current version.
struct JobChange {
    Json body;
    CreationJob job;
};

// The order matters: a malformed body or a missing version fails before the job is loaded or
// advanced.
Result<JobChange> versioned_job(RequestContext& ctx) {
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto version = TAVRIN_TRY(version_of(body));
    auto job = TAVRIN_TRY(current_job(ctx));
    TAVRIN_TRY(same_version(job, version));
    return JobChange{std::move(body), std::move(job)};
}

// Saves the job, then replies with its JSON. A save failure returns that error instead of the job.
Outcome answer(App& a, CreationJob& job) {
    TAVRIN_TRY(save_creation_job(a, job));
    return Reply::of(job.to_json());
}

Outcome get_job(RequestContext& ctx) {
    // The lock covers both the load and the advance, so no mutation handler can interleave with
    // this read.
    std::lock_guard lock(jobs_mutex());
    auto job = TAVRIN_TRY(current_job(ctx));
    return Reply::of(job.to_json());
}

Outcome list_jobs(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto account = query(ctx.req, "accountId");
    // An absent or empty accountId is rejected before the ownership check.
    if (!account || account->empty()) return unprocessable("accountId is required");
    TAVRIN_TRY(owned_account(ctx, *account));
    std::vector<std::int64_t> ids;
    // Only ids are collected here; each job is then loaded on its own, and the whole listing holds
    // the lock.
    TAVRIN_TRY(ctx.svc.db->each(
        "SELECT id FROM ad_creation_jobs WHERE org_id = ? AND account_id = ? ORDER BY id DESC "
        "LIMIT ?",
        {ctx.user().org_id, *account, static_cast<std::int64_t>(k_list_limit)},
        [&](const Row& r) { ids.push_back(r.integer(0)); }));
    Json out = Json::array();
    for (auto id : ids) {
        auto job = TAVRIN_TRY(load_creation_job(ctx.svc, ctx.user().org_id, id));
        // An id that was listed but loads as nothing is skipped instead of failing the listing.
        if (!job) continue;
        // Each job is advanced before it is serialized, so the list shows each job as get_job
        // would.
        TAVRIN_TRY(advance_creation_job(ctx.svc, *job));
        out.push_back(job->to_json());
    }
    return Reply::of(std::move(out));
}

Outcome save_job(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto body = TAVRIN_TRY(parse_json_object(ctx.req));
    auto key = TAVRIN_TRY(request_key_of(ctx.req, body));
    // request_key_of may find no key in either the request or the body; that case is rejected
    // here.
    if (!key) return unprocessable("requestKey is required");
    // A repeated key answers the job it made, whatever else the repeat carries.
    if (auto first = TAVRIN_TRY(find_creation_job_by_key(ctx.svc, ctx.user().org_id, *key))) {
        // The earlier job is advanced and returned without the 201 status that a new save gets.
        TAVRIN_TRY(advance_creation_job(ctx.svc, *first));
        return Reply::of(first->to_json());
    }
    CreationJob job;
    // The input is validated only after the key lookup misses, so a replay carrying invalid input
    // still gets the first job back.
    job.input = TAVRIN_TRY(read_input(ctx, body));
    job.org_id = ctx.user().org_id;
    job.user_id = ctx.user().user_id;
    // read_input has already required accountId to be a string, so get<std::string> here does not
    // meet another type.
    job.account_id = job.input["accountId"].get<std::string>();
    job.request_key = *key;
    // A false result, as opposed to an error, means the key was taken between the lookup and the
    // insert; that case answers 409.
    if (!TAVRIN_TRY(insert_creation_job(ctx.svc, job)))
        return conflict("a creation job with this request key is being saved; reload the tasks");
    return Reply::of(job.to_json(), 201);
}

Outcome update_draft(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto [body, job] = TAVRIN_TRY(versioned_job(ctx));
    // A ready job can still be edited, and editing sends it back to draft.
    if (job.status != "draft" && job.status != "ready")
        return conflict("only a draft or a previewed job can be edited");
    auto input = TAVRIN_TRY(read_input(ctx, body));
    // This compares the stored JSON value with the job's account. A different profile in the same
    // account is accepted.
    if (input["accountId"] != job.account_id)
        return unprocessable("a creation job stays with its ad account");
    job.input = std::move(input);
    // The preview state is cleared, so confirm cannot succeed until a new preview is made.
    job.status = "draft";
    job.input_hash.reset();
    job.preview_expires_at.reset();
    job.steps = Json::array();
    return answer(ctx.svc, job);
}

Outcome preview(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto [body, job] = TAVRIN_TRY(versioned_job(ctx));
    if (job.status != "draft" && job.status != "ready")
        return conflict("only a draft or a previewed job can be previewed");
    // If planning fails, the handler returns before answer, so nothing is saved and the status
    // stays unchanged.
    job.steps = TAVRIN_TRY(plan_creation_steps(job.input));
    job.status = "ready";
    // This hash is handed to the client through the job; confirm compares the client's copy with
    // it and also recomputes it.
    job.input_hash = creation_input_hash(job.input);
    // Expiry is the service clock plus k_preview_valid_ms. confirm refuses at or after that
    // instant.
    job.preview_expires_at = ctx.svc.now_ms() + k_preview_valid_ms;
    return answer(ctx.svc, job);
}

Outcome confirm(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto [body, job] = TAVRIN_TRY(versioned_job(ctx));
    // The hash is read before the status check, so a missing inputHash is unprocessable even on a
    // job that is not ready.
    auto hash = TAVRIN_TRY(required_string(body, "inputHash", 128));
    if (job.status != "ready") return conflict("only a previewed job can be confirmed");
    // Three checks: a preview hash exists, the client's hash equals it, and the stored input still
    // hashes the same. The last catches an input change that did not clear the hash.
    if (!job.input_hash || *job.input_hash != hash ||
        creation_input_hash(job.input) != *job.input_hash)
        return conflict("The input changed since the preview; generate the preview again.");
    // The test is >=, so a confirm landing exactly on the expiry millisecond is refused.
    if (!job.preview_expires_at || ctx.svc.now_ms() >= *job.preview_expires_at)
        return conflict("The preview has expired; generate the preview again.");
    // queue_creation_job changes the job in place, and answer then saves it.
    queue_creation_job(ctx.svc, job);
    return answer(ctx.svc, job);
}

Outcome retry(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto [body, job] = TAVRIN_TRY(versioned_job(ctx));
    // A job-level status of failed is required.
    if (job.status != "failed") return conflict("only an incomplete job can be retried");
    // Only failed and rejected steps go back to pending; steps in any other state keep it and are
    // not reset.
    for (auto& step : job.steps)
        if (step["state"] == "failed" || step["state"] == "rejected") step["state"] = "pending";
    queue_creation_job(ctx.svc, job);
    return answer(ctx.svc, job);
}

// Both recover and reconcile act only on steps in one of these two states.
bool in_doubt(const Json& step) {
    return step["state"] == "unknown" || step["state"] == "running";
}

Outcome recover(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto [body, job] = TAVRIN_TRY(versioned_job(ctx));
    if (job.status != "unknown") return conflict("only a job in doubt is recovered");
    // A step in doubt runs again only when a look-up finds that it left nothing on Amazon;
    // anything it made has to be verified through its platform ID instead.
    for (std::size_t i = 0; i < job.steps.size(); ++i) {
        if (!in_doubt(job.steps[i])) continue;
        // A step that left records stops the whole handler. Steps reset to pending earlier in the
        // loop are not saved, because answer is never reached.
        if (TAVRIN_TRY(creation_step_left_records(ctx.svc, job, i))) {
            return conflict("The " + job.steps[i]["key"].get<std::string>() +
                            " step is still unverified; reconcile it with its platform ID first.");
        }
        // Only in-doubt steps whose look-up found nothing change state.
        job.steps[i]["state"] = "pending";
    }
    // This is reached only when every in-doubt step was found to have left nothing.
    queue_creation_job(ctx.svc, job);
    return answer(ctx.svc, job);
}

Outcome reconcile(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto [body, job] = TAVRIN_TRY(versioned_job(ctx));
    auto step_key = TAVRIN_TRY(required_string(body, "stepKey", 64));
    auto platform_id = TAVRIN_TRY(required_string(body, "platformId", 64));
    // Only digits are allowed: "0042" passes, and "12a" or "" is refused.
    if (platform_id.empty() || !std::all_of(platform_id.begin(), platform_id.end(),
                                            [](char c) { return c >= '0' && c <= '9'; }))
        return unprocessable("platformId must be 1 to 64 digits");
    // The body is validated before the status, so malformed fields are reported even on a job not
    // in doubt.
    if (job.status != "unknown") return conflict("only a job in doubt is reconciled");
    std::optional<std::size_t> index;
    // If several steps share the key, the last match wins, because index is overwritten.
    for (std::size_t i = 0; i < job.steps.size(); ++i)
        if (job.steps[i]["key"] == step_key) index = i;
    if (!index) return unprocessable("this job has no step " + step_key);
    if (!in_doubt(job.steps[*index])) return conflict("the " + step_key + " step is not in doubt");
    TAVRIN_TRY(verify_creation_step(ctx.svc, job, *index, platform_id));
    // Every step is checked after verification. While any other step stays in doubt, the job is
    // saved but not queued.
    bool doubt = std::any_of(job.steps.begin(), job.steps.end(), in_doubt);
    // Once nothing is in doubt the remaining steps run on; nothing verified runs again.
    if (!doubt) queue_creation_job(ctx.svc, job);
    return answer(ctx.svc, job);
}

Outcome cancel(RequestContext& ctx) {
    std::lock_guard lock(jobs_mutex());
    auto [body, job] = TAVRIN_TRY(versioned_job(ctx));
    // A queued job counts as not started and can still be cancelled.
    if (job.status != "draft" && job.status != "ready" && job.status != "queued")
        return conflict("only a job that has not started can be cancelled");
    // Only the status changes; steps, the hash and the expiry are left as they were.
    job.status = "cancelled";
    return answer(ctx.svc, job);
}

}  // namespace

void register_creation_job_routes(Router& r) {
    const std::string base = "/ads/creation-jobs";
    // Routes built on this path read the job id via param(1) in current_job.
    const std::string one = base + "/" + k_segment;
    // Every route requires the full creation scope set, even the capabilities read.
    r.get(base + "/capabilities", Access::signed_in, capabilities, k_creation_scopes);
    r.get(base, Access::signed_in, list_jobs, k_creation_scopes);
    r.post(base, Access::signed_in, save_job, k_creation_scopes);
    r.get(one, Access::signed_in, get_job, k_creation_scopes);
    r.post(one + "/draft", Access::signed_in, update_draft, k_creation_scopes);
    r.post(one + "/preview", Access::signed_in, preview, k_creation_scopes);
    r.post(one + "/confirm", Access::signed_in, confirm, k_creation_scopes);
    r.post(one + "/retry", Access::signed_in, retry, k_creation_scopes);
    r.post(one + "/reconcile", Access::signed_in, reconcile, k_creation_scopes);
    r.post(one + "/recover", Access::signed_in, recover, k_creation_scopes);
    r.post(one + "/cancel", Access::signed_in, cancel, k_creation_scopes);
}

}  // namespace sandbox
