/*
 * Issues, checks, rotates and revokes the signed tokens of sign-in sessions, kept in the sessions
 * and tokens tables. issue_tokens opens a session and stores its refresh token. mint then signs an
 * access token and an identity token from the user's stored claims and records the access token.
 * rotate_refresh_token revokes the presented refresh token and issues a successor in the same
 * session. authenticate accepts a bearer token only when its access row exists, is unexpired, and
 * neither the token nor its session is revoked. Scope checks let platform:admin through every
 * check.
 */
#include "sandbox/tokens.hpp"

#include <algorithm>
#include <cctype>

#include "sandbox/crypto.hpp"

namespace sandbox {
namespace {

// Thirty days in milliseconds, 2,592,000,000. This exceeds 32 bits, so the LL keeps the product
// from overflowing int.
constexpr std::int64_t k_refresh_lifetime_ms = 30LL * 24 * 3600 * 1000;

// Builds header.payload, each part base64url-encoded, then appends the base64url HMAC-SHA256 of
// that text under the app's token secret. The encoded header is computed once and reused.
std::string signed_token(const App& a, const Json& payload) {
    static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    std::string unsigned_part = header + "." + base64url_encode(payload.dump());
    return unsigned_part + "." + base64url_encode(hmac_sha256(a.token_secret, unsigned_part));
}

struct UserClaims {
    std::string user_id;
    std::string org_id;
    std::string username;
    std::string email;
    std::string display_name;
    std::vector<std::string> scopes;
};

// The scopes column holds space-separated names. A deleted user is reported as unauthorized, so
// neither sign-in nor refresh can produce tokens for that user.
Result<UserClaims> load_user(App& a, const std::string& user_id) {
    auto found = TAVRIN_TRY(a.db->first<UserClaims>(
        "SELECT id, org_id, username, email, display_name, scopes FROM users WHERE id = ?",
        {user_id}, [](const Row& r) {
            return UserClaims{r.text(0), r.text(1), r.text(2),
                              r.text(3), r.text(4), split_scopes(r.text(5))};
        }));
    if (!found) return unauthorized("the user of this session no longer exists");
    return std::move(*found);
}

// Access and identity tokens for a session; the caller supplies the refresh token.
Result<IssuedTokens> mint(App& a, const UserClaims& u, const std::string& session_id,
                          std::string refresh_token) {
    // Both tokens share one expiry. The JSON times are whole seconds: now 1,700,000,000,500 ms
    // with a 3600 s lifetime gives iat 1,700,000,000 and exp 1,700,003,600.
    std::int64_t now = a.now_ms();
    IssuedTokens t;
    t.expires_in = a.options.token_ttl_seconds;
    t.expires_at_ms = now + t.expires_in * 1000;
    t.org_id = u.org_id;
    t.scopes = u.scopes;
    // The random jti makes two access tokens minted in the same second for the same user differ.
    // This matters because authenticate finds rows by the token text.
    t.access_token = signed_token(a, Json{{"sub", u.user_id},
                                          {"org", u.org_id},
                                          {"scopes", u.scopes},
                                          {"name", u.username},
                                          {"iat", now / 1000},
                                          {"exp", t.expires_at_ms / 1000},
                                          {"jti", random_hex(8)}});
    t.id_token = signed_token(a, Json{{"sub", u.user_id},
                                      {"org", u.org_id},
                                      {"email", u.email},
                                      {"name", u.display_name},
                                      {"iat", now / 1000},
                                      {"exp", t.expires_at_ms / 1000}});
    t.refresh_token = std::move(refresh_token);
    // Only the access token row is written here. The caller writes the refresh row before minting,
    // inside its own transaction.
    TAVRIN_TRY(
        a.db->execute("INSERT INTO tokens (token, kind, session_id, user_id, org_id, expires_at) "
                      "VALUES (?, 'access', ?, ?, ?, ?)",
                      {t.access_token, session_id, u.user_id, u.org_id, t.expires_at_ms}));
    return t;
}

// The Authorization header comes first. Its "Bearer " prefix is matched case-insensitively and
// must be followed by at least one character. The access_token query parameter is consulted only
// for header_or_query. An empty result means no token.
std::string bearer_of(const httplib::Request& req, TokenSource source) {
    std::string header = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() > prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), header.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        })) {
        return header.substr(prefix.size());
    }
    if (source == TokenSource::header_or_query && req.has_param("access_token")) {
        return req.get_param_value("access_token");
    }
    return {};
}

}  // namespace

bool Principal::has(std::string_view scope) const {
    return std::find(scopes.begin(), scopes.end(), scope) != scopes.end();
}

bool Principal::has_any(std::initializer_list<std::string_view> wanted) const {
    return std::any_of(wanted.begin(), wanted.end(), [&](std::string_view s) { return has(s); });
}

namespace {

template <class Names>
Result<void> require_any(const Principal& who, const Names& any_of) {
    // One listed scope is enough. The error names all of them joined by " or ".
    if (who.has("platform:admin")) return success();
    if (std::any_of(any_of.begin(), any_of.end(), [&](std::string_view s) { return who.has(s); }))
        return success();
    std::string names;
    for (std::string_view s : any_of) {
        if (!names.empty()) names += " or ";
        names += s;
    }
    return forbidden("this action needs the permission " + names);
}

}  // namespace

Result<void> require_scope(const Principal& who, std::initializer_list<std::string_view> any_of) {
    return require_any(who, any_of);
}

Result<void> require_scope(const Principal& who, const std::vector<std::string>& any_of) {
    return require_any(who, any_of);
}

// Splits on single spaces and drops empty pieces, so "a  b " gives ["a", "b"] and an empty text
// gives nothing.
std::vector<std::string> split_scopes(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        if (j > i) out.emplace_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

Json sign_in_answer(const IssuedTokens& t, ExpiryForm form) {
    Json out{{"access_token", t.access_token},
             {"refresh_token", t.refresh_token},
             {"id_token", t.id_token},
             {"token_type", "Bearer"},
             {"expires_in", t.expires_in},
             {"org_id", t.org_id},
             {"scopes", t.scopes}};
    // The absolute expiry in milliseconds is added only for the instant_and_seconds form.
    if (form == ExpiryForm::instant_and_seconds) out["expires_at"] = t.expires_at_ms;
    return out;
}

Result<IssuedTokens> issue_tokens(App& a, const std::string& user_id) {
    auto u = TAVRIN_TRY(load_user(a, user_id));
    std::int64_t now = a.now_ms();
    std::string session_id = random_hex(12);
    std::string refresh = "rt_" + random_urlsafe(48);
    // Each TAVRIN_TRY returns early, so commit is reached only after the session, refresh row and
    // access row were all written.
    Database::Transaction tx(*a.db);
    // Old tokens are of no use to anyone; keep the table small.
    (void)a.db->execute("DELETE FROM tokens WHERE expires_at < ?", {now - 24LL * 3600 * 1000});
    TAVRIN_TRY(
        a.db->execute("INSERT INTO sessions (id, user_id, org_id, created_at) VALUES (?, ?, ?, ?)",
                      {session_id, u.user_id, u.org_id, now}));
    TAVRIN_TRY(
        a.db->execute("INSERT INTO tokens (token, kind, session_id, user_id, org_id, expires_at) "
                      "VALUES (?, 'refresh', ?, ?, ?, ?)",
                      {refresh, session_id, u.user_id, u.org_id, now + k_refresh_lifetime_ms}));
    auto t = TAVRIN_TRY(mint(a, u, session_id, refresh));
    TAVRIN_TRY(tx.commit());
    return t;
}

Result<Principal> authenticate(App& a, const httplib::Request& req, TokenSource source) {
    std::string token = bearer_of(req, source);
    if (token.empty()) return unauthorized("sign in first: the request carries no access token");
    struct FoundToken {
        Principal who;
        std::int64_t expires_at;
        bool revoked;
    };
    // The user's current username and scopes come from the join, so scope changes apply on the
    // next request. The last column is true when either the token or its whole session was
    // revoked.
    auto found = TAVRIN_TRY(a.db->first<FoundToken>(
        "SELECT t.user_id, t.org_id, u.username, u.scopes, t.session_id, t.expires_at, "
        "       t.revoked_at IS NOT NULL OR s.revoked_at IS NOT NULL "
        "FROM tokens t JOIN users u ON u.id = t.user_id JOIN sessions s ON s.id = t.session_id "
        "WHERE t.token = ? AND t.kind = 'access'",
        {token}, [&](const Row& r) {
            return FoundToken{Principal{r.text(0), r.text(1), r.text(2), split_scopes(r.text(3)),
                                        r.text(4), token},
                              r.integer(5), r.integer(6) != 0};
        }));
    if (!found) return unauthorized("the access token is not valid");
    if (found->revoked) return unauthorized("the access token was revoked; sign in again");
    // A token whose expiry equals the current time already counts as expired.
    if (found->expires_at <= a.now_ms()) return unauthorized("the access token has expired");
    Principal who = std::move(found->who);
    // When X-Enterprise-Id is sent, it must name the token's own organisation. When it is absent,
    // no check is made.
    std::string org = req.get_header_value("X-Enterprise-Id");
    if (!org.empty() && org != who.org_id) {
        return forbidden("the access token does not act for organization " + org);
    }
    return who;
}

Result<IssuedTokens> rotate_refresh_token(App& a, const std::string& refresh_token,
                                          const std::optional<std::string>& organization_id) {
    if (refresh_token.empty()) return unauthorized("the refresh token is missing");
    struct FoundRefresh {
        std::string user_id;
        std::string org_id;
        std::string session_id;
        std::int64_t expires_at;
        bool revoked;
    };
    // The lookup, the revocation and both inserts share one transaction, committed only after
    // minting succeeds.
    Database::Transaction tx(*a.db);
    auto found = TAVRIN_TRY(a.db->first<FoundRefresh>(
        "SELECT t.user_id, t.org_id, t.session_id, t.expires_at, "
        "       t.revoked_at IS NOT NULL OR s.revoked_at IS NOT NULL "
        "FROM tokens t JOIN sessions s ON s.id = t.session_id WHERE t.token = ? AND t.kind = "
        "'refresh'",
        {refresh_token}, [](const Row& r) {
            return FoundRefresh{r.text(0), r.text(1), r.text(2), r.integer(3), r.integer(4) != 0};
        }));
    if (!found) return unauthorized("the refresh token is not valid");
    const auto& f = *found;
    // After a rotation the old refresh token has revoked_at set, so presenting it a second time is
    // refused here.
    if (f.revoked)
        return unauthorized("the refresh token was already used or revoked; sign in again");
    std::int64_t now = a.now_ms();
    if (f.expires_at <= now) return unauthorized("the refresh token has expired; sign in again");
    // An absent or empty organisation id skips this check.
    if (organization_id && !organization_id->empty() && *organization_id != f.org_id) {
        return forbidden("the session does not belong to organization " + *organization_id);
    }
    auto u = TAVRIN_TRY(load_user(a, f.user_id));
    std::string next = "rt_" + random_urlsafe(48);
    TAVRIN_TRY(
        a.db->execute("UPDATE tokens SET revoked_at = ? WHERE token = ?", {now, refresh_token}));
    TAVRIN_TRY(
        a.db->execute("INSERT INTO tokens (token, kind, session_id, user_id, org_id, expires_at) "
                      "VALUES (?, 'refresh', ?, ?, ?, ?)",
                      {next, f.session_id, f.user_id, f.org_id, now + k_refresh_lifetime_ms}));
    auto t = TAVRIN_TRY(mint(a, u, f.session_id, next));
    TAVRIN_TRY(tx.commit());
    return t;
}

// Revokes the session behind each given token, whichever kind it is. Empty tokens are skipped,
// unknown tokens match no session, and an already revoked session keeps its first time. Execution
// failures are ignored.
void revoke_sessions(App& a, const std::string& access_token, const std::string& refresh_token) {
    std::int64_t now = a.now_ms();
    for (const auto& token : {access_token, refresh_token}) {
        if (token.empty()) continue;
        (void)a.db->execute(
            "UPDATE sessions SET revoked_at = ? WHERE revoked_at IS NULL AND id = "
            "(SELECT session_id FROM tokens WHERE token = ?)",
            {now, token});
    }
}

}  // namespace sandbox
