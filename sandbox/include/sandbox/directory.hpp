#pragma once
// Organisations and users as the authentication families look them up.
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

struct organization_record {
  std::string id;
  std::string slug;
  std::string name;
  std::optional<std::string> sso_provider;
  bool sso_enforced = false;
  bool disabled = false;
};

struct user_record {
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
result<std::optional<organization_record>> find_organization(app& a, const std::string& company);
result<std::optional<organization_record>> find_organization_by_id(app& a, const std::string& id);
result<std::optional<user_record>> find_user_by_id(app& a, const std::string& id);
result<std::optional<user_record>> find_user_by_name(app& a, const std::string& org_id, const std::string& username);
result<std::optional<user_record>> find_user_by_email(app& a, const std::string& org_id, const std::string& email);
// The password hash of a user, for sign-in.
result<std::string> password_hash_of(app& a, const std::string& user_id);

}  // namespace sandbox
