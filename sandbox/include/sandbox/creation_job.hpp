#pragma once
// Campaign creation jobs: a composed campaign saved as a draft, previewed with a hash of its input,
// confirmed, then executed step by step on the sandbox clock (campaign, ad group, ads, targets,
// creative), each step through the simulated Amazon side and with its own receipt.
#include <cstdint>
#include <optional>
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"

namespace sandbox {

// Each execution step takes this long on the sandbox clock.
inline constexpr std::int64_t k_creation_step_ms = 1500;
// A preview may be confirmed for this long.
inline constexpr std::int64_t k_preview_valid_ms = 15 * 60'000;

struct CreationJob {
    std::int64_t id = 0;
    std::string org_id;
    std::string user_id;
    std::string account_id;
    std::string request_key;
    std::int64_t version = 1;
    std::string status = "draft";
    Json input = Json::object();
    std::optional<std::string> input_hash;
    std::optional<std::int64_t> preview_expires_at;
    // Each step: `key`, `family` (the platform-script family), `state`, `platformId`.
    Json steps = Json::array();
    std::optional<std::string> error;
    std::optional<std::int64_t> campaign_id;
    std::optional<std::int64_t> ad_group_id;
    std::string stage = "queued";
    std::int64_t stage_at = 0;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;

    // The job as the API shows it ("job-<n>").
    Json to_json() const;
};

std::string creation_job_public_id(std::int64_t id);
std::optional<std::int64_t> parse_creation_job_id(const std::string& text);

// The hash a preview carries: hexadecimal, the same for the same input.
std::string creation_input_hash(const Json& input);
// The steps an input needs, all `pending`; an incomplete input is refused (422).
Result<Json> plan_creation_steps(const Json& input);

Result<std::optional<CreationJob>> load_creation_job(App& a, const std::string& org_id,
                                                     std::int64_t id);
Result<std::optional<CreationJob>> find_creation_job_by_key(App& a, const std::string& org_id,
                                                            const std::string& request_key);
// Inserts a new job (id filled in) unless the organisation already has one with its request key;
// answers whether it was inserted.
Result<bool> insert_creation_job(App& a, CreationJob& job);
// Writes the job back with the next version.
Result<void> save_creation_job(App& a, CreationJob& job);

// Runs the steps that have come due by now; answers whether the job changed (and was saved).
Result<bool> advance_creation_job(App& a, CreationJob& job);
// Starts (or resumes) execution from the first step not succeeded.
void queue_creation_job(App& a, CreationJob& job);
// Verifies that the Amazon entity `platform_id` is what step `index` was to create (its account,
// parent, name and settings); creates nothing. 409 when it is not.
Result<void> verify_creation_step(App& a, CreationJob& job, std::size_t index,
                                  const std::string& platform_id);
// Whether Amazon holds anything step `index` of the job made: a step whose answer was lost may
// still have been applied, and only one that left nothing behind may run again.
Result<bool> creation_step_left_records(App& a, const CreationJob& job, std::size_t index);

}  // namespace sandbox
