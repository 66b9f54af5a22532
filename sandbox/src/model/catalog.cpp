/*
 * Creates the catalog_products table and fills it with demo products for an ad account, along with
 * a fixed category tree and a fixed list of standard audiences. seed_catalog reads the account's
 * shop name, which supplies both the title brand and the SKU prefix. It seeds a Mersenne Twister
 * from a stable hash of the account id, so the same account always gets the same 240 rows.
 * Products cycle through k_lines, draw names and attributes from k_lines and k_variants, and are
 * inserted in position order. Row ids and SKUs depend only on the account and the index, so
 * seeding the same account twice collides with the primary key.
 */
#include "sandbox/catalog.hpp"

#include <array>
#include <random>

namespace sandbox {

// Money in micro-units like the advertising tables. A product is selectable for advertising only
// while it is active and in stock.
const char k_catalog_schema[] = R"sql(
CREATE TABLE catalog_products (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  sku TEXT NOT NULL,
  asin TEXT NOT NULL,
  title TEXT NOT NULL,
  image_url TEXT,
  category_id TEXT NOT NULL,
  status TEXT NOT NULL,
  stock INTEGER NOT NULL,
  price_micros INTEGER NOT NULL,
  last_sync_at INTEGER NOT NULL,
  position INTEGER NOT NULL
);
CREATE INDEX catalog_products_account ON catalog_products(account_id, position);
CREATE UNIQUE INDEX catalog_products_sku ON catalog_products(account_id, sku);
)sql";

namespace {

// Template for one product line: category indexes k_categories, code goes into the SKU, one noun
// is drawn per product, and base_price is in whole dollars, converted to micros in seed_catalog.
struct Line {
    std::size_t category;
    const char* code;
    std::array<const char*, 4> nouns;
    std::int64_t base_price;  // whole dollars
};

const std::array<CatalogCategory, 12> k_categories = {{
    {"3407731",
     "Hiking Backpacks",
     {"Sports & Outdoors", "Outdoor Recreation", "Camping & Hiking"}},
    {"3400651", "Camping Tents", {"Sports & Outdoors", "Outdoor Recreation", "Camping & Hiking"}},
    {"14210731", "Trail Running Shoes", {"Clothing, Shoes & Jewelry", "Men", "Shoes", "Athletic"}},
    {"3421331", "Water Bottles", {"Sports & Outdoors", "Accessories"}},
    {"289814", "Chef's Knives", {"Home & Kitchen", "Kitchen & Dining", "Cutlery"}},
    {"289913", "Cookware Sets", {"Home & Kitchen", "Kitchen & Dining", "Cookware"}},
    {"3741181",
     "Coffee Grinders",
     {"Home & Kitchen", "Kitchen & Dining", "Coffee, Tea & Espresso"}},
    {"2975312011", "Dog Beds", {"Pet Supplies", "Dogs", "Beds & Furniture"}},
    {"2975241011", "Cat Toys", {"Pet Supplies", "Cats", "Toys"}},
    {"1069242", "Desk Organizers", {"Office Products", "Office & School Supplies"}},
    {"1055398", "Bath Towels", {"Home & Kitchen", "Bath", "Towels"}},
    {"11060451", "Face Moisturizers", {"Beauty & Personal Care", "Skin Care", "Face"}},
}};

// Each entry's category index equals its position here. Product i uses k_lines[i % 12], so the 240
// seeded products give 20 per line, in round-robin order.
const std::array<Line, 12> k_lines = {{
    {0, "BPK", {"Hiking Backpack", "Daypack", "Hydration Pack", "Trekking Pack"}, 49},
    {1, "TNT", {"Dome Tent", "Backpacking Tent", "Family Tent", "Pop-Up Tent"}, 89},
    {2,
     "TRS",
     {"Trail Running Shoe", "Waterproof Trail Shoe", "Lightweight Runner", "Grip Trail Shoe"},
     79},
    {3,
     "BTL",
     {"Insulated Water Bottle", "Sports Bottle", "Filter Bottle", "Collapsible Bottle"},
     19},
    {4, "KNF", {"Chef's Knife", "Santoku Knife", "Paring Knife", "Bread Knife"}, 39},
    {5,
     "CKW",
     {"Nonstick Cookware Set", "Stainless Pan Set", "Cast Iron Skillet", "Saucepan Set"},
     119},
    {6,
     "GRD",
     {"Burr Coffee Grinder", "Manual Coffee Mill", "Electric Spice Grinder", "Conical Grinder"},
     45},
    {7,
     "DBD",
     {"Orthopedic Dog Bed", "Calming Dog Bed", "Elevated Dog Cot", "Bolster Dog Bed"},
     55},
    {8,
     "CTY",
     {"Feather Wand Cat Toy", "Catnip Mice Set", "Interactive Laser Toy", "Tunnel Play Set"},
     12},
    {9, "DSK", {"Desk Organizer", "Drawer Organizer Set", "Monitor Stand Shelf", "Cable Tray"}, 25},
    {10,
     "TWL",
     {"Bath Towel Set", "Quick-Dry Towel", "Hand Towel Pack", "Turkish Cotton Towel"},
     35},
    {11,
     "MST",
     {"Daily Face Moisturizer", "Night Repair Cream", "SPF 30 Moisturizer", "Gel Moisturizer"},
     24},
}};

constexpr std::array<const char*, 8> k_variants = {"Black", "Navy",  "Olive",  "Grey",
                                                   "Small", "Large", "2-Pack", "Classic"};

// FNV-1a: std::hash differs between standard libraries, the seed must not.
std::uint64_t stable_hash(const std::string& text) {
    // Standard 64-bit FNV offset basis; each byte is XORed in and then multiplied by the FNV
    // prime, with wraparound on overflow.
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Keeps up to the first three ASCII capitals, so "Trail Pack Co" gives "TPC". A name with one
// capital gives a one-letter prefix, and a name with no capitals falls back to "SKU".
std::string sku_prefix(const std::string& brand) {
    std::string out;
    for (char c : brand) {
        if (c >= 'A' && c <= 'Z') out.push_back(c);
        if (out.size() == 3) break;
    }
    return out.empty() ? "SKU" : out;
}

}  // namespace

std::span<const CatalogCategory> catalog_categories() {
    return k_categories;
}

// Built once, on first call, and returned by reference afterwards. Six groups of six names give 36
// audiences, each with a kind-plus-name label and a two-level path.
const std::vector<StandardAudience>& standard_audiences() {
    static const std::vector<StandardAudience> audiences = [] {
        struct Group {
            const char* kind;
            const char* area;
            std::array<const char*, 6> names;
        };
        static constexpr std::array<Group, 6> groups = {{
            {"In-market",
             "Sports & Outdoors",
             {"Hiking Gear", "Camping Equipment", "Running Shoes", "Fitness Trackers",
              "Cycling Accessories", "Water Sports"}},
            {"In-market",
             "Home & Kitchen",
             {"Cookware", "Coffee Makers", "Kitchen Knives", "Bedding", "Bath Linens",
              "Small Appliances"}},
            {"Lifestyle",
             "Active",
             {"Outdoor Enthusiasts", "Runners", "Yoga Practitioners", "Weekend Hikers", "Gym Goers",
              "Trail Adventurers"}},
            {"Lifestyle",
             "Home",
             {"Home Cooks", "Coffee Lovers", "New Homeowners", "Home Office Workers", "Pet Parents",
              "Minimalists"}},
            {"Interests",
             "Pets",
             {"Dog Owners", "Cat Owners", "Puppy Training", "Pet Wellness", "Pet Travel",
              "Senior Pets"}},
            {"Interests",
             "Beauty",
             {"Skin Care Routines", "Clean Beauty", "Anti-Aging", "Men's Grooming",
              "Sun Protection", "Sensitive Skin"}},
        }};
        std::vector<StandardAudience> out;
        // The id is incremented before use, so the first audience gets 418000000007919, and each
        // later one adds 7919.
        std::uint64_t id = 418000000000000ULL;
        for (const auto& g : groups) {
            for (const char* name : g.names) {
                id += 7919;
                out.push_back({std::to_string(id),
                               std::string(g.kind) + " " + name,
                               {g.kind, g.area},
                               std::string("Shoppers whose recent activity shows interest in ") +
                                   name + "."});
            }
        }
        return out;
    }();
    return audiences;
}

Result<void> seed_catalog(Database& db, const std::string& account_id, std::int64_t now_ms) {
    auto brand = TAVRIN_TRY(db.first<std::string>(
        "SELECT s.shop_name FROM ad_accounts a JOIN shops s ON s.id = a.shop_id WHERE a.id = ?",
        {account_id}, [](const Row& r) { return r.text(0); }));
    // If the account has no joined shop, the brand is "Demo". sku_prefix then yields just "D",
    // because the remaining letters are lowercase.
    std::string brand_name = brand ? *brand : "Demo";
    std::string prefix = sku_prefix(brand_name);
    // Every value comes from this one sequence. Reordering or adding any pick call shifts all
    // later draws and changes the catalog for existing accounts.
    std::mt19937_64 random(stable_hash("catalog:" + account_id));
    // Returns a value in [0, n) from the next draw.
    auto pick = [&](std::uint64_t n) { return random() % n; };
    constexpr int k_products = 240;
    for (int i = 0; i < k_products; ++i) {
        const auto& line = k_lines[static_cast<std::size_t>(i) % k_lines.size()];
        const char* noun = line.nouns[pick(line.nouns.size())];
        const char* variant = k_variants[pick(k_variants.size())];
        // sizeof minus one leaves out the terminating null, so only the 34 visible characters can
        // be chosen.
        static constexpr char k_alnum[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
        std::string asin = "B0";
        for (int c = 0; c < 8; ++c) asin.push_back(k_alnum[pick(sizeof(k_alnum) - 1)]);
        char sku[32];
        // For example, prefix "D", line TNT and i = 1 give "D-TNT-0002". %04d pads to four digits,
        // which covers all 240 indexes.
        std::snprintf(sku, sizeof sku, "%s-%s-%04d", prefix.c_str(), line.code, i + 1);
        std::string title = brand_name + " " + noun + ", " + variant;
        // Most listings are live; some are inactive, out of stock or have no usable image.
        auto roll = pick(100);
        // roll 0–6 (7%) marks a product inactive.
        const char* status = roll < 7 ? "inactive" : "active";
        // roll 7–11 (5%) gives an active product with zero stock. All other products, including
        // inactive ones, get stock from 1 to 400.
        std::int64_t stock = roll >= 7 && roll < 12 ? 0 : static_cast<std::int64_t>(pick(400) + 1);
        // The base price plus 0–39 dollars, plus 99 cents. For example, a base of 49 with a pick
        // of 10 gives 59,990,000 micros, which is $59.99.
        std::int64_t price =
            (line.base_price + static_cast<std::int64_t>(pick(40))) * 1'000'000 + 990'000;
        // About one product in ten stores NULL for image_url.
        SqlValue image = pick(10) == 0
                             ? SqlValue(nullptr)
                             : SqlValue("https://images.example.com/catalog/" + asin + ".jpg");
        // The last sync time falls within the 72 hours before now_ms, in whole seconds.
        std::int64_t synced = now_ms - static_cast<std::int64_t>(pick(72 * 3600)) * 1000;
        // position takes the loop index, which matches the (account_id, position) index used to
        // read products back in seeding order.
        TAVRIN_TRY(
            db.execute("INSERT INTO catalog_products (id, account_id, sku, asin, title, image_url, "
                       "category_id, status, stock, price_micros, last_sync_at, position) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {account_id + "-p" + std::to_string(i + 1), account_id, std::string(sku),
                        asin, title, image, std::string(k_categories[line.category].id),
                        std::string(status), stock, price, synced, std::int64_t{i}}));
    }
    return success();
}

}  // namespace sandbox
