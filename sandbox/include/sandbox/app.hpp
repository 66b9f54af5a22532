#pragma once
// The state every resource family works with: options, database, live-event hub, scripted faults
// and the service clock (which the control endpoints can move forward).
#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "sandbox/assets.hpp"
#include "sandbox/database.hpp"
#include "sandbox/faults.hpp"
#include "sandbox/hourly_jobs.hpp"
#include "sandbox/monitoring_script.hpp"
#include "sandbox/notification_hub.hpp"
#include "sandbox/options.hpp"
#include "sandbox/platform_script.hpp"
#include "sandbox/report_script.hpp"

namespace sandbox {

// Each of the three stages of a campaign sync from Amazon takes this long on the clock.
inline constexpr std::int64_t k_default_sync_step_ms = 400;

struct App {
    App(ServiceOptions o, std::unique_ptr<Database> d);

    ServiceOptions options;
    std::unique_ptr<Database> db;
    NotificationHub hub;
    FaultInjector faults;
    // What the simulated Amazon side answers to the next advertising changes.
    PlatformScript platform;
    // What the simulated report queue does with the next report tasks.
    ReportScript reports;
    // What the dashboard's collection states report for each shop.
    MonitoringScript monitoring;
    // What the next asset uploads and registrations do.
    UploadScript uploads;
    // The port of the HTTPS upload listener once it is bound (0 before).
    std::atomic<int> upload_port{0};
    // What runs at each full hour of the service clock.
    HourlyJobs hourly;
    std::string token_secret;
    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> clock_offset_ms{0};
    std::atomic<std::int64_t> authorization_step_ms{3000};
    std::atomic<std::int64_t> sync_step_ms{k_default_sync_step_ms};
    // Whether the platform holds Amazon Ads client credentials; tests turn it off.
    std::atomic<bool> amazon_configured{true};

    // Rendered answers of hot read endpoints, each with the database change count it was built at.
    struct CachedBody {
        std::int64_t version = -1;
        std::string body;
    };
    std::mutex cache_mutex;
    std::unordered_map<std::string, CachedBody> cache;

    std::int64_t now_ms() const;
    // The origin the client reached us at, for links the service hands out (avatars, consent
    // pages).
    std::string public_origin(const httplib::Request& req) const;
};

}  // namespace sandbox
