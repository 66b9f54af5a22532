#pragma once
// One registration function per resource family.
#include "sandbox/router.hpp"

namespace sandbox {

void register_auth_routes(router& r);
void register_sso_routes(router& r);
void register_platform_routes(router& r);
void register_user_routes(router& r);
void register_notification_routes(router& r);
void register_account_routes(router& r);
void register_authorization_routes(router& r);
// Served under /__sandbox, only when the control endpoints are enabled.
void register_control_routes(router& r);

}  // namespace sandbox
