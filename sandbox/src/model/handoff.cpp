/*
 * Issues and redeems single-use tickets of two kinds, handoff and SSO, each stored as a row with
 * an expiry on the app clock. Issuing inserts a fresh random hex ticket. Redeeming takes the
 * database hold, looks for a row that is unused and not yet expired, then stamps used_at, so a
 * redeemed ticket fails every later lookup. Any failed lookup gives the same unauthorized error,
 * without saying which condition failed.
 */
#include "sandbox/handoff.hpp"

#include <algorithm>
#include <cctype>

#include "sandbox/crypto.hpp"

namespace sandbox {

bool is_handoff_ticket(const std::string& text) {
    return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char c) {
               // The cast keeps negative char values away from isxdigit, which is undefined for
               // them. For example, a 40-character text containing 'g' fails here, and a 39-digit
               // text fails on length.
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

Result<IssuedTicket> issue_handoff_ticket(App& a, const std::string& user_id) {
    // The expiry is measured on a.now_ms(), the same clock the redeem functions compare against.
    IssuedTicket t{random_hex(20), a.now_ms() + k_handoff_ticket_lifetime_ms};
    TAVRIN_TRY(
        a.db->execute("INSERT INTO handoff_tickets (ticket, user_id, expires_at) VALUES (?, ?, ?)",
                      {t.ticket, user_id, t.expires_at_ms}));
    return t;
}

Result<std::string> redeem_handoff_ticket(App& a, const std::string& ticket) {
    std::int64_t now = a.now_ms();
    // Tickets are stored in lower case; the launcher may hand them over in either case.
    std::string key = ticket;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    // The hold is kept until the function returns, so it covers both the unused check and the
    // used_at update.
    auto lock = a.db->hold();
    auto found =
        TAVRIN_TRY(a.db->first<std::string>("SELECT user_id FROM handoff_tickets WHERE ticket = ? "
                                            "AND used_at IS NULL AND expires_at > ?",
                                            {key, now}, [](const Row& r) { return r.text(0); }));
    if (!found) return unauthorized("the handoff ticket is unknown, already used or expired");
    // The same now is used as in the check, so used_at records the moment the ticket was found
    // valid.
    TAVRIN_TRY(
        a.db->execute("UPDATE handoff_tickets SET used_at = ? WHERE ticket = ?", {now, key}));
    return std::move(*found);
}

Result<IssuedTicket> issue_sso_ticket(App& a, const std::string& user_id,
                                      const std::string& email) {
    IssuedTicket t{random_hex(20), a.now_ms() + k_sso_ticket_lifetime_ms};
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO sso_tickets (ticket, user_id, email, expires_at) VALUES (?, ?, ?, ?)",
        {t.ticket, user_id, email, t.expires_at_ms}));
    return t;
}

Result<SsoRedemption> redeem_sso_ticket(App& a, const std::string& ticket) {
    std::int64_t now = a.now_ms();
    // Unlike the handoff ticket, the SSO ticket is matched exactly as given, with no case folding,
    // under the same hold pattern.
    auto lock = a.db->hold();
    auto found =
        TAVRIN_TRY(a.db->first<SsoRedemption>("SELECT user_id, email FROM sso_tickets WHERE ticket "
                                              "= ? AND used_at IS NULL AND expires_at > ?",
                                              {ticket, now}, [](const Row& r) {
                                                  return SsoRedemption{r.text(0), r.text(1)};
                                              }));
    if (!found) return unauthorized("单点登录票据无效或已过期，请重新登录");
    TAVRIN_TRY(a.db->execute("UPDATE sso_tickets SET used_at = ? WHERE ticket = ?", {now, ticket}));
    return std::move(*found);
}

}  // namespace sandbox
