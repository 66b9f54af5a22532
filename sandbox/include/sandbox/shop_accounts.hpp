#pragma once
// The ad accounts of the caller's organisation as the dashboard lists them: every one, in order,
// with its shop and the currency and time zone it reports in (either may be unknown when scripted
// so), each with its facts brought up to now.
#include <optional>
#include <string>
#include <vector>

#include "sandbox/monitoring_script.hpp"
#include "sandbox/router.hpp"

namespace sandbox {

struct ShopAccount {
    std::string id;
    std::string name;
    std::string shop_name;
    std::string profile_id;
    std::string timezone;  // as stored; facts are kept in it
    std::optional<std::string> currency;
    std::optional<std::string> shown_timezone;
    ShopScript script;
};

Result<std::vector<ShopAccount>> shop_accounts(RequestContext& ctx);

}  // namespace sandbox
