#pragma once
// Access, refresh and identity tokens. Access tokens are three dot-separated base64url parts whose
// middle part is JSON with sub, org, scopes and exp; every issued token is stored so that it can be
// validated, expired and revoked.
#include <httplib.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/http.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

struct Principal {
    std::string user_id;
    std::string org_id;
    std::string username;
    std::vector<std::string> scopes;
    std::string session_id;
    std::string access_token;

    bool has(std::string_view scope) const;
    bool has_any(std::initializer_list<std::string_view> wanted) const;
};

// 403 unless the principal holds at least one of the scopes.
Result<void> require_scope(const Principal& who, std::initializer_list<std::string_view> any_of);
Result<void> require_scope(const Principal& who, const std::vector<std::string>& any_of);

struct IssuedTokens {
    std::string access_token;
    std::string refresh_token;
    std::string id_token;
    std::int64_t expires_in = 0;
    std::int64_t expires_at_ms = 0;
    std::string org_id;
    std::vector<std::string> scopes;
};

enum class ExpiryForm { seconds, instant_and_seconds };
Json sign_in_answer(const IssuedTokens& t, ExpiryForm form);

enum class TokenSource { header, header_or_query };

// A new session for the user.
Result<IssuedTokens> issue_tokens(App& a, const std::string& user_id);
// The bearer token of the request: 401 when missing, unknown, revoked or expired; 403 when
// X-Enterprise-Id names another organisation.
Result<Principal> authenticate(App& a, const httplib::Request& req, TokenSource source);
// Swaps a refresh token for new tokens of the same session; the old refresh token stops working.
Result<IssuedTokens> rotate_refresh_token(App& a, const std::string& refresh_token,
                                          const std::optional<std::string>& organization_id);
// Ends the sessions of the access and refresh tokens given (either may be empty).
void revoke_sessions(App& a, const std::string& access_token, const std::string& refresh_token);

std::vector<std::string> split_scopes(std::string_view text);

}  // namespace sandbox
