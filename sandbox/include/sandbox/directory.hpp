#pragma once
// Organisations and users as the authentication families look them up.
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

struct OrganizationRecord {
    std::string id;
    std::string slug;
    std::string name;
    std::optional<std::string> sso_provider;
    bool sso_enforced = false;
    bool disabled = false;
};

struct UserRecord {
    std::string id;
    std::string org_id;
    std::string username;
    std::string display_name;
    std::string email;
    std::vector<std::string> scopes;
    std::string status;  // "active" or "left"
    std::optional<std::string> avatar_url;
    bool sso_bound = true;
};

// By slug or by name, ignoring case.
Result<std::optional<OrganizationRecord>> find_organization(App& a, const std::string& company);
Result<std::optional<OrganizationRecord>> find_organization_by_id(App& a, const std::string& id);
Result<std::optional<UserRecord>> find_user_by_id(App& a, const std::string& id);
Result<std::optional<UserRecord>> find_user_by_name(App& a, const std::string& org_id,
                                                    const std::string& username);
Result<std::optional<UserRecord>> find_user_by_email(App& a, const std::string& org_id,
                                                     const std::string& email);
// The password hash of a user, for sign-in.
Result<std::string> password_hash_of(App& a, const std::string& user_id);

}  // namespace sandbox
