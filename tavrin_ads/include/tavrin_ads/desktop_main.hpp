#pragma once
// The executable's entry on the desktop backend, shared by the product and its test host.

#include "tavrin_ads/app.hpp"

namespace tavrin_ads {

struct DesktopExtras {
    // Test hosts only: every page title is appended to this file (see the GTK backend).
    std::string title_log_path;
    // Test hosts only: a script that drives the page (see the GTK backend).
    std::string test_script;
};

int desktop_main(int argc, char** argv, const ContextFactory& make_context, HostServices services,
                 const DesktopExtras& extras = {});

}  // namespace tavrin_ads
