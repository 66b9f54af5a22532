#pragma once
// Single-use tickets that trade for a session: launcher handoffs and single sign-on results.
#include <cstdint>
#include <string>

#include "sandbox/app.hpp"
#include "sandbox/result.hpp"

namespace sandbox {

constexpr std::int64_t k_handoff_ticket_lifetime_ms = 120'000;
constexpr std::int64_t k_sso_ticket_lifetime_ms = 300'000;

struct IssuedTicket {
    std::string ticket;
    std::int64_t expires_at_ms = 0;
};

Result<IssuedTicket> issue_handoff_ticket(App& a, const std::string& user_id);
// Marks the ticket used and answers its user: 401 when unknown, used or expired.
Result<std::string> redeem_handoff_ticket(App& a, const std::string& ticket);

Result<IssuedTicket> issue_sso_ticket(App& a, const std::string& user_id, const std::string& email);
struct SsoRedemption {
    std::string user_id;
    std::string email;
};
Result<SsoRedemption> redeem_sso_ticket(App& a, const std::string& ticket);

bool is_handoff_ticket(const std::string& text);

}  // namespace sandbox
