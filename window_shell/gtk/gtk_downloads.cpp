/*
 * Saves each download started in a WebKit context to a fresh file in the user's download folder
 * and reports how it ended. save_downloads keeps one heap copy of the report callback for the life
 * of its signal connection. on_download_started attaches a DownloadState to every download and
 * wires three handlers that share it through state_of. The destination handler claims the file or
 * records why it could not, the failed handler adds WebKit's reason only when none is set, and the
 * finished handler turns the state into one DownloadOutcome, removing the claimed file when the
 * download did not succeed.
 */
#include "gtk_downloads.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "gtk_handles.hpp"
#include "window_shell/downloads.hpp"

namespace window_shell::gtk {

namespace {

// Key under which each download's DownloadState is stored as GObject data; every handler looks it
// up with this same key.
constexpr const char* state_key = "tavrin-download";

// What one download has come to; it lives as long as the download object.
struct DownloadState {
    DownloadReport report;
    std::string suggested;
    std::filesystem::path path;  // the file claimed for it
    std::string error;
};

DownloadState* state_of(WebKitDownload* download) {
    return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), state_key));
}

// Returns TRUE on every path, including after a cancel, so no other handler picks a destination
// for this download.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    DownloadState* state = state_of(download);
    state->suggested = suggested != nullptr ? suggested : "";
    // The special download folder may be unset; download_directory then gets nullopt along with
    // the home directory.
    const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const auto folder = download_directory(
        named != nullptr ? std::optional<std::string>(named) : std::nullopt, g_get_home_dir());
    auto claimed = claim_download_file(folder, safe_download_name(state->suggested));
    if (!claimed) {
        state->error = claimed.error();
        webkit_download_cancel(download);
        return TRUE;
    }
    state->path = *claimed;
    GError* raw = nullptr;
    GcharPtr uri(g_filename_to_uri(state->path.c_str(), nullptr, &raw));
    GerrorPtr error(raw);
    if (!uri) {
        state->error = "cannot name " + state->path.string() + ": " + error->message;
        webkit_download_cancel(download);
        return TRUE;
    }
    // The file is the empty one just claimed for this download; nothing else is replaced.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
    DownloadState* state = state_of(download);
    // A refusal of our own (no folder, no free name) stays the reason given.
    if (state->error.empty()) state->error = error != nullptr ? error->message : "failed";
}

void on_finished(WebKitDownload* download, gpointer) {
    DownloadState* state = state_of(download);
    DownloadOutcome outcome;
    // An empty error means neither the destination step nor the failed signal left a reason, so
    // the claimed path holds the result.
    if (state->error.empty()) {
        outcome.saved = true;
        outcome.file_name = state->path.filename().string();
        outcome.path = state->path.string();
    } else {
        // A claimed file that never got its bytes would look like a saved export.
        if (!state->path.empty()) {
            std::error_code ignored;
            // A removal error is dropped; the outcome still carries the original reason.
            std::filesystem::remove(state->path, ignored);
        }
        outcome.file_name = state->suggested;
        outcome.message = state->error;
        std::fprintf(stderr, "[window-shell] download %s not saved: %s\n", state->suggested.c_str(),
                     state->error.c_str());
    }
    if (state->report) state->report(outcome);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* report = static_cast<DownloadReport*>(data);
    // The state copies the report and starts with empty fields; the deleter frees it when the
    // download object drops its data.
    g_object_set_data_full(G_OBJECT(download), state_key, new DownloadState{*report, {}, {}, {}},
                           [](gpointer state) { delete static_cast<DownloadState*>(state); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(&on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(&on_finished), nullptr);
}

}  // namespace

void save_downloads(WebKitWebContext* context, DownloadReport report) {
    // The report moves into one heap copy handed to every download-started call; the closure's
    // destroy notifier deletes it when the handler is disconnected.
    g_signal_connect_data(
        context, "download-started", G_CALLBACK(&on_download_started),
        new DownloadReport(std::move(report)),
        [](gpointer data, GClosure*) { delete static_cast<DownloadReport*>(data); },
        GConnectFlags{});
}

}  // namespace window_shell::gtk
