#pragma once
#include <optional>
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

struct NewNotification {
    std::string user_id;
    std::string title;
    std::string body;
    std::string type = "system.info";
    std::optional<std::string> category;
    std::string severity = "info";
    Json data = Json::object();
};

// Stores the notification and pushes it, with the new unread count, to the user's open streams.
Result<Json> publish_notification(App& a, const NewNotification& n);
// Pushes the current unread count to the user's open streams.
void publish_unread_count(App& a, const std::string& user_id);
// A believable notification for the demo operator, chosen by a counter (the generator's tick).
NewNotification generated_notification(std::int64_t tick, const std::string& user_id);

}  // namespace sandbox
