#pragma once
// The executable's entry on the desktop backend, shared by the product and its test host.

#include "tavrin_ads/app.hpp"

namespace tavrin_ads {

struct desktop_extras {
    // Test hosts only: every page title is appended to this file (see the GTK backend).
    std::string title_log_path;
};

int desktop_main(int argc, char** argv, const context_factory& make_context,
                 host_services services, const desktop_extras& extras = {});

}  // namespace tavrin_ads
