#pragma once
// The creative material of an ad account: the service's own local creative records (drafts kept
// here, some linked to a platform creative), the account's assets in the simulated Amazon asset
// library (brand logos among them), and the upload addresses whose files become new assets.
//
// A registered asset is processing until `ready_at` on the service clock and then shows the
// outcome decided at registration (ACTIVE, or FAILED with the format checks it did not pass);
// the stored row is not rewritten, the status is worked out when it is read.
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/database.hpp"

namespace sandbox {

extern const char k_asset_schema[];

// How long a newly registered asset is processing, on the service clock.
inline constexpr std::int64_t k_asset_processing_ms = 20'000;

inline constexpr const char* k_creative_kinds[] = {"image", "video", "hsa_headline", "hsa_video",
                                                   "sd_image"};
bool known_creative_kind(const std::string& kind);

// The upload content types the asset library accepts.
inline constexpr const char* k_upload_content_types[] = {"image/jpeg", "image/png", "video/mp4",
                                                         "video/quicktime"};
bool known_upload_content_type(const std::string& content_type);

struct AssetState {
    std::string status;  // ACTIVE, PROCESSING, INACTIVE, FAILED
    std::int64_t updated_at = 0;
};

// The status an asset shows at `now_ms`: a processing asset whose ready time has come shows its
// outcome, from the ready time on.
AssetState asset_state_at(const std::string& stored_status,
                          const std::optional<std::string>& outcome,
                          std::optional<std::int64_t> ready_at, std::int64_t updated_at,
                          std::int64_t now_ms);

// Seeds the account's local creatives, its platform assets (`platform_assets` of them besides the
// brand logos) and two logos per brand of its profiles; the same account always gets the same
// records.
Result<void> seed_assets(Database& db, const std::string& account_id, int platform_assets,
                         std::int64_t now_ms);

// What the next uploads and registrations do; by default an upload stores the file and a
// registration ends ACTIVE.
enum class UploadOutcome { forbidden, stall, failed_spec_check };

struct UploadRule {
    UploadOutcome outcome = UploadOutcome::forbidden;
    std::int64_t remaining = 1;
    // For a stall: how long the answer is held; none holds it until the service stops.
    std::optional<std::int64_t> stall_ms;
};

std::optional<UploadOutcome> parse_upload_outcome(const std::string& text);

class UploadScript {
  public:
    void add(UploadRule rule);
    void clear();
    // Consumes one use of the first rule for an upload (forbidden or stall).
    std::optional<UploadRule> take_upload();
    // Consumes one use of the first rule for a registration (a failed format check).
    bool take_failed_spec_check();
    nlohmann::json list();

  private:
    std::optional<UploadRule> take_first(bool for_upload);

    std::mutex m_mutex;
    std::vector<UploadRule> m_rules;
};

}  // namespace sandbox
