#pragma once
// The five commands the UI may invoke, with their argument keys.

#include <functional>

#include "window_shell/shell.hpp"

namespace tavrin_ads {

// The session commands' work; by default the session library's commands, unchanged.
struct session_service {
    std::function<window_shell::command_result(const window_shell::json& args)> read;
    std::function<window_shell::command_result(const window_shell::json& args)> write;
    std::function<window_shell::command_result(const window_shell::json& args)> clear;
};

session_service default_session_service();

// Exact-name table of the host's commands. Arguments are extracted and type-checked before a
// command runs; a missing or mistyped one answers the shell's argument error.
window_shell::command_table make_command_table(session_service session);

}  // namespace tavrin_ads
