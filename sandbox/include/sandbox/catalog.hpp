#pragma once
// The shop catalogues the campaign-creation pickers read: seller products with SKUs, ASINs, stock
// and price per ad account, on a small fixed category tree, and Amazon's standard audiences.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sandbox/database.hpp"

namespace sandbox {

extern const char k_catalog_schema[];

struct CatalogCategory {
    const char* id;
    const char* name;
    // Names from the root down to the parent.
    std::vector<const char*> path;
};

struct StandardAudience {
    std::string id;
    std::string name;
    std::vector<std::string> path;
    std::string description;
};

std::span<const CatalogCategory> catalog_categories();
const std::vector<StandardAudience>& standard_audiences();

// Seeds one account's catalogue; the same account id always yields the same products.
Result<void> seed_catalog(Database& db, const std::string& account_id, std::int64_t now_ms);

}  // namespace sandbox
