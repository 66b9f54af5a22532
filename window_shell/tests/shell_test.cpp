/*
 * Tests the shell's core pieces: permission grants, deep-link argument filtering, open scopes,
 * embedded asset serving, the state registry, and the fake app's routing of events, launches,
 * commands and emits. The fake app delivers events and worker answers only when the test calls
 * pump. That lets each test compare what happened before and after the main loop turns.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "window_shell/fake.hpp"

namespace {
using namespace window_shell;

TEST(Grant, ExactNamesAndWholeAreas) {
    // One grant for window "main", with one exact operation and the whole menu area. The rows
    // check that exact names must match in full, that an area needs something after its bar, that
    // a similar area name does not match, and that other windows get nothing.
    const std::vector<PermissionGrant> grants{{{"main"}, {"plugin:window|show", "plugin:menu|*"}}};
    struct Row {
        std::string_view label;
        std::string_view operation;
        bool granted;
    };
    const Row rows[] = {
        {"main", "plugin:window|show", true},
        {"main", "plugin:window|showx", false},
        {"main", "plugin:window|set_title", false},
        {"main", "plugin:menu|append", true},
        {"main", "plugin:menu|", false},
        {"main", "plugin:menus|append", false},
        {"other", "plugin:window|show", false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(is_granted(grants, r.label, r.operation), r.granted) << r.operation;
    }
}

TEST(DeepLinks, OnlyArgumentsOfRegisteredSchemes) {
    const std::vector<std::string> args{"tavrin-ads://sso/result?a",
                                        "--handoff=x",
                                        "Tavrin-Ads:x",
                                        "https://a",
                                        "tavrin-ads",
                                        ":odd"};
    const std::vector<std::string> schemes{"tavrin-ads"};
    // Kept: the registered scheme in any letter case. Dropped: flags, other schemes, a bare word
    // with no colon, and an argument that starts with a colon.
    EXPECT_EQ(deep_link_urls(args, schemes),
              (std::vector<std::string>{"tavrin-ads://sso/result?a", "Tavrin-Ads:x"}));
}

TEST(OpenScope, InvalidPatternAllowsNothing) {
    EXPECT_FALSE(open_scope_allows("([", "https://x"));
    EXPECT_TRUE(open_scope_allows("^https://x$", "https://x"));
    EXPECT_FALSE(open_scope_allows("https://x", "https://x/y")) << "whole-string match";
    // 200000 characters exceeds the 8192-character cap in open_scope_allows, so the answer is
    // false before any regex runs, though the pattern would match.
    EXPECT_FALSE(open_scope_allows("^https://.*$", "https://" + std::string(200'000, 'a')))
        << "an address far longer than any link is refused, not matched";
}

std::vector<std::uint8_t> compress(std::string_view text) {
    // BrotliEncoderCompress reads size as the buffer capacity and writes back the compressed
    // length, which the resize then applies.
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                          out.data());
    out.resize(size);
    return out;
}

TEST(Assets, ServedDecompressedWithAContentType) {
    const std::string big(200000, 'z');  // larger than one decoder buffer
    const auto index = compress("<!doctype html>");
    const auto script = compress(big);
    const std::vector<std::uint8_t> corrupt{1, 2, 3, 4, 5};
    // The first three bytes of a valid stream, so decoding must fail for lack of an end, as it
    // must for the random bytes of the corrupt entry.
    const std::vector<std::uint8_t> truncated(index.begin(), index.begin() + 3);
    const EmbeddedAsset entries[] = {{"/index.html", index},
                                     {"/assets/app-1.js", script},
                                     {"/broken.css", corrupt},
                                     {"/short.json", truncated}};
    const AssetTable table{entries};

    struct Row {
        std::string_view path;
        bool ok;
        std::string_view type;
    };
    // "/" serves index.html, query and fragment are ignored for lookup, and content types follow
    // the extension; missing, undecodable and parent-directory paths fail.
    const Row rows[] = {
        {"/index.html", true, "text/html; charset=utf-8"},
        {"/", true, "text/html; charset=utf-8"},
        {"/index.html?x=1#y", true, "text/html; charset=utf-8"},
        {"/assets/app-1.js", true, "text/javascript; charset=utf-8"},
        {"/missing.png", false, ""},
        {"/broken.css", false, ""},
        {"/short.json", false, ""},
        {"/../index.html", false, ""},
    };
    for (const auto& r : rows) {
        auto served = serve_asset(table, r.path);
        EXPECT_EQ(served.has_value(), r.ok) << r.path;
        if (served) {
            EXPECT_EQ(served->content_type, r.type) << r.path;
        }
    }
    // The 200000-byte script must come back whole, across more than one decoder buffer.
    EXPECT_EQ(serve_asset(table, "/assets/app-1.js")->bytes, big);
}

TEST(StateRegistry, LookupByTypeAndMissingStateStops) {
    StateRegistry states;
    struct Counter {
        int value = 0;
    };
    states.manage(Counter{3});
    // A second manage of the same type is ignored, so get still returns 3.
    states.manage(Counter{9});  // the first registration stays
    EXPECT_EQ(states.get<Counter>().value, 3);
    struct NeverRegistered {};
    // get of an unregistered type prints the message and aborts, which EXPECT_DEATH checks in a
    // child process.
    EXPECT_DEATH(states.get<NeverRegistered>(), "state not managed for type");
}

TEST(FakeApp, EventsReachNativeListenersOnTheMainLoop) {
    Context ctx;
    ctx.deep_link_schemes = {"tavrin-ads"};
    AppSpec spec;
    spec.deep_link = true;
    fake::FakeApp app(std::move(spec), ctx, {"prog"});
    std::vector<json> seen;
    const auto id = app.on_open_url([&](const json& payload) { seen.push_back(payload); });
    app.open_urls({"tavrin-ads://a"});
    // Events are queued, and the native listener sees nothing until pump runs the main loop.
    EXPECT_TRUE(seen.empty());
    app.pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], json::array({"tavrin-ads://a"}));
    // After unlisten the listener under that id is gone, so the second URL reaches no one and the
    // count stays 1.
    app.unlisten(id);
    app.open_urls({"tavrin-ads://b"});
    app.pump();
    EXPECT_EQ(seen.size(), 1u);
}
}  // namespace

namespace {
using namespace window_shell;
TEST(FakeApp, SiblingLinksAreToldApartFromOurOwn) {
    Context ctx;
    ctx.deep_link_schemes = {"tavrin-ads"};
    ctx.sibling_schemes = {"tavrin-launcher"};
    fake::FakeApp app(AppSpec{}, ctx, {"prog"});
    // Sibling schemes mark other apps' links, distinct from the app's own deep-link schemes and
    // from ordinary web addresses.
    EXPECT_TRUE(app.is_sibling_link("tavrin-launcher://product/ads?action=upgrade"));
    EXPECT_FALSE(app.is_sibling_link("tavrin-ads://sso/result?ok=1"));
    EXPECT_FALSE(app.is_sibling_link("https://example.com/"));
    EXPECT_TRUE(app.is_deep_link("tavrin-ads://sso/result?ok=1"));
}
}  // namespace

namespace {
using namespace window_shell;

// Every door through which a URL of our scheme arrives while running: the pages see each URL
// once as an opened URL, and the host's own routing sees it once (native listener or
// second-launch handler, never both).
TEST(FakeApp, OpenedUrlsReachThePagesAndAreRoutedOnce) {
    const std::string business = "tavrin-ads://business?view=overview&shopId=s1";
    struct row {
        const char* door;
        std::vector<std::string> second_start;  // empty: a navigation to `business`
        std::vector<std::string> pages_see;
        int native_calls;
        int handler_calls;
    };
    // A navigation reaches the native listener. A second start goes to the single_instance handler
    // with its arguments unchanged, and its links also reach the pages. The first argument is the
    // program path, so even a link there is not opened.
    const row rows[] = {
        {"navigation", {}, {business}, 1, 0},
        {"second start with the link", {"prog", business, "--handoff=x"}, {business}, 0, 1},
        {"second start without links", {"prog", "--handoff=x"}, {}, 0, 1},
        {"program path that looks like a link", {"tavrin-ads://not-an-argument"}, {}, 0, 1},
    };
    for (const auto& r : rows) {
        Context ctx;
        ctx.deep_link_schemes = {"tavrin-ads"};
        AppSpec spec;
        spec.deep_link = true;
        int handler_calls = 0;
        std::vector<std::string> handed;
        spec.single_instance = [&](AppHandle&, std::vector<std::string> args, std::string) {
            ++handler_calls;
            handed = std::move(args);
        };
        fake::FakeApp app(std::move(spec), ctx, {"prog"});
        int native_calls = 0;
        app.on_open_url([&](const json&) { ++native_calls; });

        if (r.second_start.empty()) {
            app.open_urls({business});
        } else {
            app.second_launch(r.second_start, "/");
        }
        app.pump();

        std::vector<std::string> pages_see;
        for (const auto& e : app.emitted()) {
            // Only open-URL events count, and each payload is an array of URL strings.
            if (e.event != open_url_event) continue;
            for (const auto& url : e.payload) pages_see.push_back(url.get<std::string>());
        }
        EXPECT_EQ(pages_see, r.pages_see) << r.door;
        EXPECT_EQ(native_calls, r.native_calls) << r.door;
        EXPECT_EQ(handler_calls, r.handler_calls) << r.door;
        if (handler_calls == 1) {
            EXPECT_EQ(handed, r.second_start) << r.door;
        }
    }
}

// A command of the worker thread (one that waits for another app's lock) answers later, on the
// main loop, while commands of the main loop keep answering at once; worker commands answer in
// the order they were sent.
TEST(FakeApp, WorkerCommandsNeverHoldTheMainLoopAndKeepTheirOrder) {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> ran;
    CommandTable table;
    // Both worker calls block on the condition until the test sets released; the call with id
    // "second" then answers with a failure.
    table.add(
        "wait_for_lock",
        [&](AppHandle&, const CommandArgs& args) -> CommandResult {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return released; });
            ran.push_back(args.raw().value("id", ""));
            changed.notify_all();
            if (args.raw().value("id", "") == "second") return failure("session lock busy");
            return json(args.raw().value("id", ""));
        },
        CommandThread::worker);
    // quick is added without a thread and, as the first check below shows, answers inside
    // invoke_async.
    table.add("quick", [](AppHandle&, const CommandArgs&) { return CommandResult(json(1)); });
    AppSpec spec;
    spec.commands = std::move(table);
    fake::FakeApp app(std::move(spec), Context{}, {"prog"});

    const auto main_thread = std::this_thread::get_id();
    std::vector<std::string> answers;
    const auto record = [&](std::string name) {
        // Captures by reference, so answers and main_thread must outlive the app's pending
        // callbacks; each answer is recorded as name=value or name=error:message.
        return [&answers, &main_thread, name](const CommandResult& answer) {
            EXPECT_EQ(std::this_thread::get_id(), main_thread) << "answers come on the main loop";
            answers.push_back(name + "=" + (answer ? answer->dump() : "error:" + answer.error()));
        };
    };
    app.invoke_async("main", "wait_for_lock", {{"id", "first"}}, record("first"));
    app.invoke_async("main", "wait_for_lock", {{"id", "second"}}, record("second"));
    app.invoke_async("main", "quick", json::object(), record("quick"));
    app.invoke_async("main", "no_such_command", json::object(), record("missing"));
    // Before the release, only the main-loop command and the unknown-command failure have
    // answered, both during invoke_async.
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "quick=1", "missing=error:command no_such_command not found"}));

    {
        std::unique_lock lock(mutex);
        released = true;
        changed.notify_all();
        // Waits up to 10 s for both worker calls to run; ran must fill in sending order.
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran.size() == 2; }));
    }
    // Both are done on the worker; their answers wait for the main loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each pump delivers finished worker answers on the main thread; the loop stops at four
    // answers or after 10 s.
    while (answers.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        app.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "quick=1", "missing=error:command no_such_command not found",
                           "first=\"first\"", "second=error:session lock busy"}));
}

TEST(FakeApp, EmitReachesEveryPageAndEmitToOnlyItsTarget) {
    Context ctx;
    // Window "main" is granted every event operation.
    ctx.grants = {{{"main"}, {"plugin:event|*"}}};
    fake::FakeApp app(AppSpec{}, ctx, {"prog"});
    struct Case {
        const char* operation;
        json args;
        const char* heard_by;  // "": every page; nullptr: refused
    };
    // emit reaches every page (target ""). emit_to takes a target label as a string or as an
    // object with label, and a missing, empty or numeric target is refused with nothing emitted.
    const Case cases[] = {
        {"plugin:event|emit", {{"event", "e"}, {"payload", 1}}, ""},
        {"plugin:event|emit_to",
         {{"event", "e"}, {"payload", 1}, {"target", "settings"}},
         "settings"},
        {"plugin:event|emit_to",
         {{"event", "e"},
          {"payload", 1},
          {"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}},
         "main"},
        {"plugin:event|emit_to", {{"event", "e"}, {"payload", 1}}, nullptr},
        {"plugin:event|emit_to", {{"event", "e"}, {"target", ""}}, nullptr},
        {"plugin:event|emit_to", {{"event", "e"}, {"target", 7}}, nullptr},
    };
    for (const Case& c : cases) {
        // Counting events before the call shows whether this call emitted exactly one or none.
        const std::size_t before = app.emitted().size();
        const auto answer = app.invoke_from_page("main", app_origin, c.operation, c.args);
        if (c.heard_by == nullptr) {
            EXPECT_FALSE(answer) << c.args.dump();
            EXPECT_EQ(app.emitted().size(), before) << c.args.dump();
            continue;
        }
        ASSERT_TRUE(answer) << c.args.dump() << ": " << answer.error();
        const auto emitted = app.emitted();
        ASSERT_EQ(emitted.size(), before + 1) << c.args.dump();
        EXPECT_EQ(emitted.back().event, "e");
        EXPECT_EQ(emitted.back().target, c.heard_by) << c.args.dump();
    }
}
}  // namespace
