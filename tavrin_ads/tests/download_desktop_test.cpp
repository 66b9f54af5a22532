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

TEST(DesktopDownload, ExportsAreSavedInTheDownloadFolderWithoutReplacingEarlierOnes) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    DesktopHome home;
    ASSERT_TRUE(home.ok());
    // The desktop names the download folder (missing until the first download).
    const fs::path folder = home.root() / "home" / "Exports";
    fs::create_directories(home.root() / "config");
    std::ofstream(home.root() / "config" / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Exports\"\n";

    const fs::path titles = home.root() / "titles.log";
    ChildProcess host(
        {TAVRIN_FIXTURE_HOST},
        [&] {
            home.export_environment();
            ::setenv("TAVRIN_FIXTURE_PAGE", "placeholder", 1);
            ::setenv("TAVRIN_TEST_TITLE_LOG", titles.c_str(), 1);
            ::setenv("TAVRIN_TEST_SCRIPT", TAVRIN_DRIVERS_DIR "/download.js", 1);
        },
        home.root() / "host.log");

    // The page heard of both, the second saved under a numbered name.
    EXPECT_EQ(wait_for_line(titles, "download:", 60s),
              "download:saved:report.csv|saved:report (1).csv")
        << tavrin_desktop_test::run_command("tail -20 '" + (home.root() / "host.log").string() +
                                            "'");

    // The exact bytes, byte-order mark and line ends included.
    EXPECT_EQ(bytes_of(folder / "report.csv"),
              "\xEF\xBB\xBF"
              "Campaign,Spend\r\n'=SUM(A1),12.50\r\n\"Kitchen \"\"Pro\"\"\",\xE8\xA1\xA8\r\n");
    EXPECT_EQ(bytes_of(folder / "report (1).csv"),
              "\xEF\xBB\xBF"
              "Campaign,Spend\r\nsecond,1\r\n");
    EXPECT_FALSE(fs::exists(home.root() / "home" / "Downloads"))
        << "the desktop's download folder was ignored";
    EXPECT_TRUE(host.running());
}

}  // namespace
