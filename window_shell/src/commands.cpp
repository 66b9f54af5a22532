/*
 * Reads typed arguments from a command's JSON and keeps the table of app-defined commands.
 * CommandArgs wraps the command name and its arguments. Each getter returns either the value or an
 * error text naming both the key and the command. CommandTable maps each name to a handler and the
 * thread it runs on, and dispatch hands that handler a fresh CommandArgs.
 */
#include <limits>

#include "window_shell/shell.hpp"

namespace window_shell {

CommandArgs::CommandArgs(std::string command, json args)
    : m_command(std::move(command)), m_args(std::move(args)) {}

Failure<std::string> CommandArgs::missing(std::string_view key) const {
    return failure("invalid args `" + std::string(key) + "` for command `" + m_command +
                   "`: command " + m_command + " missing required key " + std::string(key));
}

Failure<std::string> CommandArgs::mistyped(std::string_view key, std::string_view expected) const {
    return failure("invalid args `" + std::string(key) + "` for command `" + m_command +
                   "`: expected " + std::string(expected));
}

namespace {
// Non-object args have no members, so every getter treats each key as missing.
const json* member(const json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}
}  // namespace

// A key set to null counts as missing, just like an absent key.
Result<std::string> CommandArgs::required_string(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr || value->is_null()) return missing(key);
    if (!value->is_string()) return mistyped(key, "a string");
    return value->get<std::string>();
}

// Absent and null both give an empty optional; only a wrong type fails.
Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return mistyped(key, "a string or null");
    return std::optional<std::string>(value->get<std::string>());
}

Result<std::int64_t> CommandArgs::required_int64(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr || value->is_null()) return missing(key);
    // Integers held as signed are taken directly. Integers held as unsigned are accepted only up
    // to INT64_MAX, so 2^63 fails. Floats fail too, even 3.0.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return value->get<std::int64_t>();
    }
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value->get<std::uint64_t>());
    }
    return mistyped(key, "an integer that fits 64 signed bits");
}

Result<bool> CommandArgs::required_bool(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr || value->is_null()) return missing(key);
    if (!value->is_boolean()) return mistyped(key, "a boolean");
    return value->get<bool>();
}

// Accepts integers and floats alike, converted to double.
Result<double> CommandArgs::required_number(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr || value->is_null()) return missing(key);
    if (!value->is_number()) return mistyped(key, "a number");
    return value->get<double>();
}

Result<std::vector<std::string>> CommandArgs::required_string_array(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr || value->is_null()) return missing(key);
    if (!value->is_array()) return mistyped(key, "an array of strings");
    std::vector<std::string> out;
    out.reserve(value->size());
    // A single non-string item fails the whole array.
    for (const json& item : *value) {
        if (!item.is_string()) return mistyped(key, "an array of strings");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<std::optional<json>> CommandArgs::optional_object(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr || value->is_null()) return std::optional<json>{};
    if (!value->is_object()) return mistyped(key, "an object or null");
    return std::optional<json>(*value);
}

// Unlike the other getters, an explicit null is returned as a value; only a missing key fails.
Result<json> CommandArgs::required_any(std::string_view key) const {
    const json* value = member(m_args, key);
    if (value == nullptr) return missing(key);
    return *value;
}

// Adding a name again replaces its handler and thread.
CommandTable& CommandTable::add(std::string name, CommandHandler handler, CommandThread thread) {
    m_handlers.insert_or_assign(std::move(name), entry{std::move(handler), thread});
    return *this;
}

bool CommandTable::contains(std::string_view name) const {
    return m_handlers.contains(std::string(name));
}

// Unknown names give nullopt, which invoke_async treats as not being a worker command.
std::optional<CommandThread> CommandTable::thread_of(std::string_view name) const {
    auto it = m_handlers.find(std::string(name));
    if (it == m_handlers.end()) return std::nullopt;
    return it->second.thread;
}

// nullopt means there is no such command and leaves the choice of error to the caller; null args
// become an empty object.
std::optional<CommandResult> CommandTable::dispatch(AppHandle& app, const std::string& name,
                                                    const json& args) const {
    auto it = m_handlers.find(name);
    if (it == m_handlers.end()) return std::nullopt;
    return it->second.handler(app, CommandArgs(name, args.is_null() ? json::object() : args));
}

std::string command_not_found(std::string_view name) {
    return "command " + std::string(name) + " not found";
}

}  // namespace window_shell
