#pragma once
// One registration function per resource family.
#include "sandbox/router.hpp"

namespace sandbox {

void register_auth_routes(Router& r);
void register_sso_routes(Router& r);
void register_platform_routes(Router& r);
void register_user_routes(Router& r);
void register_notification_routes(Router& r);
void register_account_routes(Router& r);
void register_authorization_routes(Router& r);
void register_audit_log_routes(Router& r);
// Served at the root, where the UI's avatar gallery asks for them.
void register_preset_avatar_routes(Router& r);
// Served under /__sandbox, only when the control endpoints are enabled.
void register_control_routes(Router& r);

}  // namespace sandbox
