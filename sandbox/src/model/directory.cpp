/*
 * Looks up organizations and users with parameterized queries through the database's first helper,
 * which yields an empty optional when no row matches. Row mappers read result columns by position,
 * so a SELECT column list and the indexes its mapper reads must change together. Only the password
 * hash lookup turns a missing row into a not-found error.
 */
#include "sandbox/directory.hpp"

#include "sandbox/tokens.hpp"

namespace sandbox {
namespace {

// The trailing space lets a WHERE clause be appended directly. The nine columns are the ones
// map_user reads at indexes 0 to 8.
constexpr const char* k_user_columns =
    "SELECT id, org_id, username, display_name, email, scopes, status, avatar_url, sso_bound FROM "
    "users ";

// Scopes arrive as one text column and are split. avatar_url may be null. sso_bound is stored as
// an integer, and any non-zero value reads as true.
UserRecord map_user(const Row& r) {
    return UserRecord{r.text(0), r.text(1),          r.text(2),
                      r.text(3), r.text(4),          split_scopes(r.text(5)),
                      r.text(6), r.optional_text(7), r.integer(8) != 0};
}

// sso_provider may be null. sso_enforced and disabled are integers, and any non-zero value reads
// as true.
OrganizationRecord map_org(const Row& r) {
    return OrganizationRecord{r.text(0),          r.text(1),         r.text(2),
                              r.optional_text(3), r.integer(4) != 0, r.integer(5) != 0};
}

}  // namespace

// The single company value is bound to both ?1 placeholders, so it is compared, ignoring case,
// with either the slug or the name.
Result<std::optional<OrganizationRecord>> find_organization(App& a, const std::string& company) {
    return a.db->first<OrganizationRecord>(
        "SELECT id, slug, name, sso_provider, sso_enforced, disabled FROM organizations "
        "WHERE lower(slug) = lower(?1) OR lower(name) = lower(?1)",
        {company}, map_org);
}

Result<std::optional<OrganizationRecord>> find_organization_by_id(App& a, const std::string& id) {
    return a.db->first<OrganizationRecord>(
        "SELECT id, slug, name, sso_provider, sso_enforced, disabled FROM organizations WHERE id = "
        "?",
        {id}, map_org);
}

Result<std::optional<UserRecord>> find_user_by_id(App& a, const std::string& id) {
    return a.db->first<UserRecord>(std::string(k_user_columns) + "WHERE id = ?", {id}, map_user);
}

Result<std::optional<UserRecord>> find_user_by_name(App& a, const std::string& org_id,
                                                    const std::string& username) {
    return a.db->first<UserRecord>(
        std::string(k_user_columns) + "WHERE org_id = ? AND lower(username) = lower(?)",
        {org_id, username}, map_user);
}

Result<std::optional<UserRecord>> find_user_by_email(App& a, const std::string& org_id,
                                                     const std::string& email) {
    return a.db->first<UserRecord>(
        std::string(k_user_columns) + "WHERE org_id = ? AND lower(email) = lower(?)",
        {org_id, email}, map_user);
}

// The hash has its own query and is not part of UserRecord. Unlike the finders above, an absent
// user here is a not_found error rather than an empty optional.
Result<std::string> password_hash_of(App& a, const std::string& user_id) {
    auto r =
        TAVRIN_TRY(a.db->first<std::string>("SELECT password_hash FROM users WHERE id = ?",
                                            {user_id}, [](const Row& rw) { return rw.text(0); }));
    if (!r) return not_found("no such user");
    return std::move(*r);
}

}  // namespace sandbox
