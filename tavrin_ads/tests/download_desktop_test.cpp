// A page's export saved by the real window under a real X server (xvfb-run): the fixture host
// serves the product's page while a driver script exports the same file name twice.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "desktop_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tavrin_desktop_test::ChildProcess;
using tavrin_desktop_test::DesktopHome;
using tavrin_desktop_test::wait_for_line;

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The fixture host with the product's page, a driver that exports "report.csv" twice, and a
// download folder the desktop names ("$HOME/<folder>").
class DesktopDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_TRUE(m_home.ok());
    }

    void start(const std::string& folder) {
        std::ofstream(m_home.root() / "config" / "user-dirs.dirs")
            << "XDG_DOWNLOAD_DIR=\"$HOME/" << folder << "\"\n";
        m_host = ChildProcess(
            {TAVRIN_FIXTURE_HOST},
            [this] {
                m_home.export_environment();
                ::setenv("TAVRIN_FIXTURE_PAGE", "placeholder", 1);
                ::setenv("TAVRIN_TEST_TITLE_LOG", titles().c_str(), 1);
                ::setenv("TAVRIN_TEST_SCRIPT", TAVRIN_DRIVERS_DIR "/download.js", 1);
            },
            host_log());
    }

    fs::path titles() const { return m_home.root() / "titles.log"; }
    fs::path host_log() const { return m_home.root() / "host.log"; }
    fs::path user_home() const { return m_home.root() / "home"; }

    // What the page heard of both downloads.
    std::string outcomes() {
        const std::string line = wait_for_line(titles(), "download:", 60s);
        EXPECT_FALSE(line.empty())
            << tavrin_desktop_test::run_command("tail -20 '" + host_log().string() + "'");
        return line;
    }

    DesktopHome m_home;
    ChildProcess m_host;  // after the home: stopped before the home is removed
};

TEST_F(DesktopDownload, ExportsAreSavedInTheDownloadFolderWithoutReplacingEarlierOnes) {
    start("Exports");  // missing until the first download
    EXPECT_EQ(outcomes(), "download:saved:report.csv|saved:report (1).csv");

    // The exact bytes, byte-order mark and line ends included.
    const fs::path folder = user_home() / "Exports";
    EXPECT_EQ(bytes_of(folder / "report.csv"),
              "\xEF\xBB\xBF"
              "Campaign,Spend\r\n'=SUM(A1),12.50\r\n\"Kitchen \"\"Pro\"\"\",\xE8\xA1\xA8\r\n");
    EXPECT_EQ(bytes_of(folder / "report (1).csv"),
              "\xEF\xBB\xBF"
              "Campaign,Spend\r\nsecond,1\r\n");
    EXPECT_FALSE(fs::exists(user_home() / "Downloads"))
        << "the desktop's download folder was ignored";
    EXPECT_TRUE(m_host.running());
}

TEST_F(DesktopDownload, APageHearsWhyAnExportCouldNotBeSaved) {
    // The named folder is a file: nothing can be saved, and nothing is replaced.
    std::ofstream(user_home() / "Exports") << "mine";
    start("Exports");
    const std::string heard = outcomes();
    EXPECT_EQ(heard.rfind("download:failed:report.csv:cannot create the download folder", 0), 0u)
        << heard;
    EXPECT_NE(heard.find("|failed:report.csv:"), std::string::npos) << heard;
    EXPECT_EQ(bytes_of(user_home() / "Exports"), "mine");
    EXPECT_TRUE(m_host.running());
}

}  // namespace
