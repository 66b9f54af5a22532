#pragma once
// The five commands the UI may invoke, with their argument keys.

#include <functional>

#include "window_shell/shell.hpp"

namespace tavrin_ads {

// The session commands' work; by default the session library's commands, unchanged.
struct SessionService {
    std::function<window_shell::CommandResult(const window_shell::json& args)> read;
    std::function<window_shell::CommandResult(const window_shell::json& args)> write;
    std::function<window_shell::CommandResult(const window_shell::json& args)> clear;
};

SessionService default_session_service();

// Exact-name table of the host's commands. Arguments are extracted and type-checked before a
// command runs; a missing or mistyped one answers the shell's argument error.
window_shell::CommandTable make_command_table(SessionService session);

}  // namespace tavrin_ads
