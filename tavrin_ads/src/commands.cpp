#include "tavrin_ads/commands.hpp"

#include "tavrin_launch_links/pending.hpp"
#include "tavrin_session/ipc.hpp"

namespace tavrin_ads {

namespace ws = window_shell;
namespace links = tavrin::launch_links;

namespace {

ws::CommandResult from_session(const tavrin_session::ipc::CommandResult& answer) {
    if (!answer) return ws::failure(answer.error());
    return ws::json(*answer);
}

// The write command's arguments, checked before the command runs by the session library's own
// decoder, so that the shell and the library never disagree about a session field; the errors
// are the shell's own argument errors. Only the shape is checked here; the session library
// decides what the values mean.
ws::Result<void> check_write_arguments(const ws::CommandArgs& args) {
    const ws::CommandArgs guard(args.command() + ".expectedSession", nullptr);
    const auto shell_wording = [](const ws::CommandArgs& owner) {
        return tavrin_session::fields::Wording{
            [&owner](std::string_view key) { return owner.missing(key).error; },
            [&owner](std::string_view key, std::string_view expected) {
                return owner.mistyped(key, expected).error;
            },
        };
    };
    auto parsed = tavrin_session::ipc::parse_write_arguments(args.raw(), shell_wording(args),
                                                             shell_wording(guard));
    if (!parsed) return ws::failure(std::move(parsed).error());
    return ws::success();
}

ws::json as_array(std::vector<std::string> values) {
    ws::json out = ws::json::array();
    for (auto& v : values) out.push_back(std::move(v));
    return out;
}

}  // namespace

SessionService default_session_service() {
    return SessionService{
        [](const ws::json& args) {
            return from_session(tavrin_session::ipc::read_session_credential(args));
        },
        [](const ws::json& args) {
            return from_session(tavrin_session::ipc::write_session_credential(args));
        },
        [](const ws::json& args) {
            return from_session(tavrin_session::ipc::clear_session_credential(args));
        },
    };
}

ws::CommandTable make_command_table(SessionService session) {
    // The session commands may wait up to 5 s for the lock another app holds, and touch the
    // disk: they run on the worker thread, in the order the page sent them, so a read after a
    // write sees the write and the window never freezes.
    constexpr auto off_main = ws::CommandThread::worker;
    ws::CommandTable table;
    table.add(
        "read_session_credential",
        [read = session.read](ws::AppHandle&, const ws::CommandArgs& args) {
            return read(args.raw());
        },
        off_main);
    table.add(
        "write_session_credential",
        [write = session.write](ws::AppHandle&, const ws::CommandArgs& args) -> ws::CommandResult {
            if (auto checked = check_write_arguments(args); !checked) {
                return ws::failure(checked.error());
            }
            return write(args.raw());
        },
        off_main);
    table.add(
        "clear_session_credential",
        [clear = session.clear](ws::AppHandle&, const ws::CommandArgs& args) {
            return clear(args.raw());
        },
        off_main);
    table.add(
        "take_pending_sso_results",
        [](ws::AppHandle& app, const ws::CommandArgs&) -> ws::CommandResult {
            return as_array(links::take_pending_sso_results(app.state<links::PendingSsoResults>()));
        });
    table.add("take_pending_launcher_handoffs",
              [](ws::AppHandle& app, const ws::CommandArgs&) -> ws::CommandResult {
                  return as_array(links::take_pending_launcher_handoffs(
                      app.state<links::PendingHandoffTickets>()));
              });
    return table;
}

}  // namespace tavrin_ads
