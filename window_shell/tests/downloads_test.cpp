// Where downloads are saved: the folder, the name a page suggests made safe, and numbered names
// that never replace an existing file.
#include "window_shell/downloads.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using window_shell::claim_download_file;
using window_shell::download_directory;
using window_shell::numbered_download_name;
using window_shell::safe_download_name;

// An empty folder string counts like none, and both fall back to Downloads under the home.
TEST(DownloadDirectory, TheDesktopsFolderElseDownloadsInTheHome) {
    EXPECT_EQ(download_directory(std::string("/home/u/Exports"), "/home/u"), "/home/u/Exports");
    EXPECT_EQ(download_directory(std::nullopt, "/home/u"), "/home/u/Downloads");
    EXPECT_EQ(download_directory(std::string(), "/home/u"), "/home/u/Downloads");
}

TEST(SafeDownloadName, KeepsOrdinaryNamesAndDefusesTheRest) {
    struct Case {
        std::string suggested;
        std::string expected;
        const char* why;
    };
    // Each case pairs a suggestion with the name it becomes. Only the last path part survives, for
    // either slash kind; leading dots and surrounding spaces go; control characters become
    // underscores; and when nothing usable is left the name is "download".
    const Case cases[] = {
        {"report.csv", "report.csv", "an ordinary name stays"},
        {"报表 2026-01.csv", "报表 2026-01.csv", "non-ASCII names and spaces stay"},
        {"../../.bashrc", "bashrc", "no folder parts, and no hidden file"},
        {"C:\\exports\\report.csv", "report.csv", "a Windows path gives its last part"},
        {"a\nb\tc\x7f.csv", "a_b_c_.csv", "control characters become underscores"},
        {"  report.csv  ", "report.csv", "surrounding spaces go"},
        {"", "download", "an empty suggestion gets a name"},
        {"...", "download", "dots alone are no name"},
        {"reports/", "download", "a folder alone is no name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe_download_name(c.suggested), c.expected) << c.why;
    }
}

TEST(SafeDownloadName, ShortensLongNamesAtACharacterBoundaryKeepingTheExtension) {
    std::string stem;
    // 100 three-byte characters plus ".csv" is 304 bytes, over the 200-byte limit, so the stem is
    // shortened; a stem length divisible by 3 shows no character was split.
    for (int i = 0; i < 100; ++i) stem += "表";  // three bytes each
    const std::string name = safe_download_name(stem + ".csv");
    EXPECT_LE(name.size(), 200u);
    EXPECT_EQ(name.substr(name.size() - 4), ".csv");
    EXPECT_EQ((name.size() - 4) % 3, 0u) << "a character was cut in half";
}

TEST(NumberedDownloadName, PutsTheNumberBeforeTheExtension) {
    EXPECT_EQ(numbered_download_name("report.csv", 1), "report (1).csv");
    EXPECT_EQ(numbered_download_name("notes", 2), "notes (2)");
    // Only the last extension is split off, and a leading dot does not start an extension, so
    // ".profile" takes the number at its end.
    EXPECT_EQ(numbered_download_name("archive.tar.gz", 3), "archive.tar (3).gz");
    EXPECT_EQ(numbered_download_name(".profile", 1), ".profile (1)");
}

class ClaimDownloadFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "downloads-test-XXXXXX").string();
        // mkdtemp replaces XXXXXX in place and creates the folder, giving each test its own root.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // Write permission is restored first, because a test may leave the root read-only and
        // remove_all would then fail; errors are ignored so cleanup never fails a test.
        fs::permissions(m_root, fs::perms::owner_all, ignored);
        fs::remove_all(m_root, ignored);
    }
    static std::string content_of(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path m_root;
};

TEST_F(ClaimDownloadFile, NumbersTakenNamesAndLeavesExistingFilesAlone) {
    const fs::path folder = m_root / "Downloads";  // missing: made on the first download
    auto first = claim_download_file(folder, "report.csv");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, folder / "report.csv");
    // Writing into the first claim marks the name as taken, so the next two claims get numbered
    // names.
    std::ofstream(*first, std::ios::binary) << "first";

    auto second = claim_download_file(folder, "report.csv");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, folder / "report (1).csv");
    auto third = claim_download_file(folder, "report.csv");
    ASSERT_TRUE(third) << third.error();
    EXPECT_EQ(*third, folder / "report (2).csv");

    EXPECT_EQ(content_of(folder / "report.csv"), "first");
    // The claimed file already exists, empty, so a claim reserves its name on disk.
    EXPECT_TRUE(fs::is_empty(*second)) << "a claimed file starts empty";
}

TEST_F(ClaimDownloadFile, ReportsAFolderItCannotWriteIn) {
    // The superuser ignores the missing write bit, so this check could not fail for it.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    // Read and execute only: the folder can be listed but not written.
    fs::permissions(m_root, fs::perms::owner_read | fs::perms::owner_exec);
    auto claimed = claim_download_file(m_root, "report.csv");
    ASSERT_FALSE(claimed);
    EXPECT_NE(claimed.error().find("cannot create"), std::string::npos) << claimed.error();
}

TEST_F(ClaimDownloadFile, ReportsADownloadFolderThatIsAFile) {
    // A file where the download folder should be must be reported, not written over.
    std::ofstream(m_root / "Downloads") << "not a folder";
    auto claimed = claim_download_file(m_root / "Downloads", "report.csv");
    ASSERT_FALSE(claimed);
    EXPECT_NE(claimed.error().find("cannot create the download folder"), std::string::npos)
        << claimed.error();
}

}  // namespace
