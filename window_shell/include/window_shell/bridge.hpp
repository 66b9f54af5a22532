#pragma once
// The page side of the command transport: the user script that defines `window.__TAVRIN__`, the
// messages it posts and the replies it expects. Plain text in and out, so it is tested without
// a web view.

#include <string>
#include <string_view>

#include "window_shell/shell.hpp"

namespace window_shell {

// The script injected at document start into pages of trusted origins. `key` is a per-process
// secret the host requires in every message, so a page that merely finds the message handler
// (another origin, a frame) cannot speak for the app. The script defines nothing in a page whose
// origin is not one of `origins` (the web view's own filter ignores ports).
std::string bridge_script(std::string_view key, const std::vector<std::string>& origins);

// A fresh random key (hex); falls back to a clock-derived value only if the system has no
// random source.
std::string bridge_key();

struct BridgeMessage {
    std::string key;
    std::string command;
    json args;
};

// Parses what the bridge posts; garbage answers a failure.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// The reply text the bridge unwraps: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string bridge_reply(const CommandResult& answer);

// Script that hands one event to the page's listeners.
std::string bridge_emit_script(std::string_view event, const json& payload);

}  // namespace window_shell
