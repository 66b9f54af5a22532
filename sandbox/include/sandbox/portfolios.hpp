#pragma once
// Portfolios of an ad account: their budget policies, the campaigns of all three ad types that
// belong to them, and moves of campaigns between them. Every change passes the simulated Amazon
// side (family "portfolios") and leaves a record of the operation log.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/app.hpp"
#include "sandbox/database.hpp"
#include "sandbox/http.hpp"
#include "sandbox/tokens.hpp"

namespace sandbox {

extern const char k_portfolio_schema[];

// The public id of a portfolio ("pf-7"); campaigns name their portfolio the same way.
std::string portfolio_public_id(std::int64_t id);
std::optional<std::int64_t> parse_portfolio_id(const std::string& text);

struct PortfolioFields {
    std::string name;
    std::string policy;  // NO_CAP, MONTHLY_RECURRING or DATE_RANGE
    std::optional<std::int64_t> amount_micros;
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
};

// Checks a portfolio request body: name, policy, cap and period (422 naming the field).
Result<PortfolioFields> portfolio_fields(const Json& body);

// The account's portfolios, oldest first, with their budget status over the current period.
Result<Json> list_portfolios(App& a, const std::string& account_id);

// The account's campaigns by ad type (`items`), and one `errors` entry per ad type the listing
// was scripted to fail for.
Result<Json> list_portfolio_campaigns(App& a, const std::string& account_id);

// A create Amazon applied without confirming is found again by its request id.
Result<Json> create_portfolio(App& a, const Principal& who, const std::string& account_id,
                              const PortfolioFields& fields,
                              const std::optional<std::string>& request_id);
// 409 when `expected_version` is not the portfolio's current version.
Result<Json> edit_portfolio(App& a, const Principal& who, const std::string& account_id,
                            std::int64_t id, const std::optional<std::string>& expected_version,
                            const PortfolioFields& fields,
                            const std::optional<std::string>& request_id);

struct PortfolioMoveItem {
    std::string type;         // sp, sb or sd
    std::string campaign_id;  // the campaign's public or Amazon id, answered as sent
    std::optional<std::int64_t> expected_portfolio;
};

// Moves each campaign into `destination` (none: out of every portfolio). Each item is answered
// on its own: a campaign whose portfolio is no longer the expected one is refused.
Result<Json> move_portfolio_campaigns(App& a, const Principal& who, const std::string& account_id,
                                      std::optional<std::int64_t> destination,
                                      const std::vector<PortfolioMoveItem>& items,
                                      const std::optional<std::string>& request_id);

// Budget policies of the two seeded portfolios of a demo account, and a third without a cap.
Result<void> seed_portfolio_policies(Database& db, const std::string& account_id,
                                     std::int64_t today, std::int64_t cap_micros,
                                     std::int64_t now_ms);

// Under /__sandbox: makes the campaign listing of an ad type fail with a message.
Result<void> script_portfolio_listing_error(App& a, const std::string& type,
                                            const std::optional<std::string>& message);

}  // namespace sandbox
