#pragma once
// Files the page downloads (an anchor with a download attribute, a blob export) are saved in the
// user's download folder by the rules of window_shell/downloads.hpp.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace window_shell::gtk {

struct DownloadOutcome {
    bool saved = false;
    std::string file_name;  // the name it was saved under, or the name the page suggested
    std::string path;       // saved only
    std::string message;    // why it failed; empty when saved
};

using DownloadReport = std::function<void(const DownloadOutcome&)>;

// Saves every download of the context's web views and reports each one once it has ended.
void save_downloads(WebKitWebContext* context, DownloadReport report);

}  // namespace window_shell::gtk
