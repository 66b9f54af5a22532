/*
 * Checks that the generated asset tables serve each file decompressed and byte-exact. The product
 * UI table is compared with the generator's manifest of sizes and hashes, a fixture table with its
 * source directory, the document's same-origin scripts and style sheets are looked up with their
 * content types, and an unknown path must fail with a set message. read_file and fnv1a64 give the
 * expected bytes and hash; each test compares key sets in both directions, so extra or missing
 * entries both fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tavrin_assets/tavrin_config_fixture_assets.hpp"
#include "tavrin_assets/tavrin_ui_assets.hpp"
#include "tavrin_config/config.hpp"

namespace tavrin::config {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps bytes untranslated; an unreadable file yields an empty string, which then
// fails the byte comparison rather than the test setup.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// Every file under `dir` is in `table` under "/<relative path>" and is served decompressed
// with exactly its bytes; the table holds nothing else.
void expect_round_trip(const window_shell::AssetTable& table, const fs::path& dir) {
    // Keys are built like the table's: "/" plus the relative path with forward slashes, e.g.
    // dir/nested/empty.txt gives "/nested/empty.txt".
    std::set<std::string> on_disk;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            on_disk.insert("/" + fs::relative(entry.path(), dir).generic_string());
        }
    }
    std::set<std::string> in_table;
    for (const window_shell::EmbeddedAsset& asset : table.entries) {
        in_table.emplace(asset.path);
        const auto served = window_shell::serve_asset(table, asset.path);
        ASSERT_TRUE(served) << served.error();
        // substr(1) drops the leading "/" to turn the table key back into a path under dir.
        EXPECT_EQ(served->bytes, read_file(dir / std::string(asset.path.substr(1)))) << asset.path;
    }
    // Set equality fails both on table entries with no file and on files the table lacks.
    EXPECT_EQ(in_table, on_disk);
}

// Must give the same value as the generator's hash, or every manifest line fails; each byte goes
// through unsigned char so bytes above 0x7f are not sign-extended before the XOR.
std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The UI directory may be rebuilt after this program was, so the embedded files are checked
// against the generator's record of what it read, not against the directory as it is now.
TEST(EmbeddedAssets, EveryUiFileIsServedDecompressed) {
    std::ifstream manifest(TAVRIN_UI_ASSET_MANIFEST);
    ASSERT_TRUE(manifest) << TAVRIN_UI_ASSET_MANIFEST;
    std::set<std::string> recorded;
    // Each manifest line is key, tab, decimal size, tab, hexadecimal hash.
    for (std::string line; std::getline(manifest, line);) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        // If the first tab is missing, tab1 + 1 wraps to 0 and the second search also finds
        // nothing, so this one check rejects lines lacking either tab.
        ASSERT_NE(tab2, std::string::npos) << line;
        const std::string key = line.substr(0, tab1);
        const std::size_t size = std::stoull(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const std::uint64_t hash = std::stoull(line.substr(tab2 + 1), nullptr, 16);
        recorded.insert(key);
        const auto served = find_asset(key);
        ASSERT_TRUE(served) << served.error();
        EXPECT_EQ(served->bytes.size(), size) << key;
        EXPECT_EQ(fnv1a64(served->bytes), hash) << key;
    }
    std::set<std::string> in_table;
    for (const window_shell::EmbeddedAsset& asset : embedded_assets().entries) {
        in_table.emplace(asset.path);
    }
    // The recorded keys and the table's keys must match exactly, and the table must contain the
    // document the window loads.
    EXPECT_EQ(in_table, recorded);
    EXPECT_TRUE(in_table.contains("/index.html"));
}

TEST(EmbeddedAssets, GeneratorKeepsArbitraryBytesAndEmptyFiles) {
    const auto& table = tavrin::assets::tavrin_config_fixture_assets();
    expect_round_trip(table, TAVRIN_FIXTURE_ASSET_DIR);
    const auto binary = window_shell::serve_asset(table, "/nested/bytes.bin");
    ASSERT_TRUE(binary) << binary.error();
    // Checks the binary fixture keeps its full length, and the empty file is served as an empty
    // string rather than as an error.
    EXPECT_EQ(binary->bytes.size(), 768u);
    const auto empty = window_shell::serve_asset(table, "/nested/empty.txt");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(empty->bytes, "");
}

TEST(EmbeddedAssets, DocumentScriptsAndStyleSheetsAreInTheTable) {
    const auto document = find_asset("/index.html");
    ASSERT_TRUE(document) << document.error();
    EXPECT_EQ(document->content_type, "text/html; charset=utf-8");

    // Every same-origin script, preload and style sheet the document names.
    const std::regex reference(R"re(<(script|link)\b[^>]*?\b(src|href)="([^"]+)")re");
    int scripts = 0;
    const std::string& html = document->bytes;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), reference);
         it != std::sregex_iterator(); ++it) {
        std::string path = (*it)[3];
        // Absolute and data: references are not served from the table, so they are skipped.
        if (path.find("://") != std::string::npos || path.starts_with("data:")) continue;
        // Normalises to table keys: "./assets/a.js" and "assets/a.js" both become "/assets/a.js".
        if (path.starts_with("./")) path.erase(0, 1);
        if (!path.starts_with("/")) path.insert(0, "/");
        const auto served = find_asset(path);
        ASSERT_TRUE(served) << served.error();
        if (path.ends_with(".js")) {
            ++scripts;
            EXPECT_EQ(served->content_type, "text/javascript; charset=utf-8");
        }
        if (path.ends_with(".css")) {
            EXPECT_EQ(served->content_type, "text/css; charset=utf-8");
        }
    }
    // Without this, a document whose references the regex failed to match would pass with nothing
    // checked.
    EXPECT_GE(scripts, 1);
}

TEST(EmbeddedAssets, UnknownPathIsAnError) {
    const auto missing = find_asset("/assets/missing.js");
    ASSERT_FALSE(missing);
    // The error text is the prefix "asset not found: " followed by the path exactly as requested.
    EXPECT_EQ(missing.error(), "asset not found: /assets/missing.js");
}

}  // namespace
}  // namespace tavrin::config
