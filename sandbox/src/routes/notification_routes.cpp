// The notification centre: lists, read state, removal and the live event stream.
#include <array>
#include <chrono>

#include "sandbox/audit.hpp"
#include "sandbox/crypto.hpp"
#include "sandbox/notifications.hpp"
#include "sandbox/routes.hpp"

namespace sandbox {
namespace {

// map_notification reads these columns by position, so their order must stay as it is.
constexpr const char* k_columns =
    "SELECT id, title, body, type, category, severity, is_read, created_at, data FROM "
    "notifications ";

// category and data are left out when NULL rather than sent as null. Stored data that fails to
// parse is dropped silently, since parse is called with exceptions off and yields a discarded
// value.
Json map_notification(const Row& r) {
    Json n{{"id", r.text(0)},
           {"title", r.text(1)},
           {"body", r.text(2)},
           {"type", r.text(3)},
           {"severity", r.text(5)},
           {"isRead", r.integer(6) != 0},
           {"createdAt", iso8601(r.integer(7))}};
    if (!r.is_null(4)) n["category"] = r.text(4);
    if (!r.is_null(8)) {
        Json data = Json::parse(r.text(8), nullptr, false);
        if (!data.is_discarded()) n["data"] = std::move(data);
    }
    return n;
}

Result<std::int64_t> unread_count(App& a, const std::string& user_id) {
    return a.db->scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND is_read = 0",
                        {user_id});
}

// Every stream message uses this {kind, payload} envelope, dumped compactly. The replace handler
// substitutes invalid UTF-8 instead of throwing.
std::string event_text(const char* kind, const Json& payload) {
    return Json{{"kind", kind}, {"payload", payload}}.dump(-1, ' ', false,
                                                           Json::error_handler_t::replace);
}

Outcome list(RequestContext& ctx) {
    auto page = TAVRIN_TRY(read_page(ctx.req, 20, 200));
    auto category = query(ctx.req, "category");
    bool only_unread = query(ctx.req, "unread").value_or("") == "true";
    const std::string& user = ctx.user().user_id;
    // A category matches its own name, or the first part of the dotted type when none was set.
    std::string filter =
        "WHERE user_id = ?1 AND (?2 IS NULL OR category = ?2 OR (category IS NULL AND (type = ?2 "
        "OR type LIKE ?2 || "
        "'.%'))) AND (?3 = 0 OR is_read = 0) ";
    SqlValue cat = category ? SqlValue(*category) : SqlValue(nullptr);
    std::int64_t unread_flag = only_unread ? 1 : 0;
    Json data = Json::array();
    TAVRIN_TRY(ctx.svc.db->each(
        std::string(k_columns) + filter + "ORDER BY created_at DESC, id DESC LIMIT ?4 OFFSET ?5",
        {user, cat, unread_flag, page.limit, page.offset},
        [&](const Row& rw) { data.push_back(map_notification(rw)); }));
    // `total` counts the filtered set, while `unread` counts all of the user's unread
    // notifications regardless of filters.
    auto total = TAVRIN_TRY(ctx.svc.db->scalar("SELECT COUNT(*) FROM notifications " + filter,
                                               {user, cat, unread_flag}));
    auto unread = TAVRIN_TRY(unread_count(ctx.svc, user));
    return Reply::of({{"data", std::move(data)}, {"total", total}, {"unread", unread}});
}

Outcome count(RequestContext& ctx) {
    auto unread = TAVRIN_TRY(unread_count(ctx.svc, ctx.user().user_id));
    return Reply::of({{"count", unread}});
}

Outcome mark_read(RequestContext& ctx) {
    auto r = TAVRIN_TRY(
        ctx.svc.db->execute("UPDATE notifications SET is_read = 1 WHERE id = ? AND user_id = ?",
                            {ctx.param(1), ctx.user().user_id}));
    // When no row was updated, a second lookup decides the answer. Only an id that does not exist
    // for this user answers 404.
    if (r == 0) {
        auto exists = TAVRIN_TRY(
            ctx.svc.db->scalar("SELECT COUNT(*) FROM notifications WHERE id = ? AND user_id = ?",
                               {ctx.param(1), ctx.user().user_id}));
        if (exists == 0) return not_found("no notification " + ctx.param(1));
    }
    // Every success is audited and pushes a fresh unread count to the user's open streams.
    audit(ctx.svc, &ctx.user(), "notification.read", "notification:" + ctx.param(1));
    publish_unread_count(ctx.svc, ctx.user().user_id);
    return Reply::no_content();
}

Outcome mark_all_read(RequestContext& ctx) {
    auto r = TAVRIN_TRY(ctx.svc.db->execute(
        "UPDATE notifications SET is_read = 1 WHERE user_id = ? AND is_read = 0",
        {ctx.user().user_id}));
    audit(ctx.svc, &ctx.user(), "notification.read_all", "user:" + ctx.user().user_id,
          {{"changed", r}});
    publish_unread_count(ctx.svc, ctx.user().user_id);
    return Reply::no_content();
}

Outcome remove(RequestContext& ctx) {
    auto r =
        TAVRIN_TRY(ctx.svc.db->execute("DELETE FROM notifications WHERE id = ? AND user_id = ?",
                                       {ctx.param(1), ctx.user().user_id}));
    // A notification of another user looks missing, since the delete also matches user_id.
    if (r == 0) return not_found("no notification " + ctx.param(1));
    audit(ctx.svc, &ctx.user(), "notification.delete", "notification:" + ctx.param(1));
    publish_unread_count(ctx.svc, ctx.user().user_id);
    return Reply::no_content();
}

Outcome clear(RequestContext& ctx) {
    // onlyRead=true deletes read notifications only; any other value deletes all of them.
    bool only_read = query(ctx.req, "onlyRead").value_or("") == "true";
    auto r = TAVRIN_TRY(ctx.svc.db->execute(
        "DELETE FROM notifications WHERE user_id = ? AND (? = 0 OR is_read = 1)",
        {ctx.user().user_id, std::int64_t{only_read ? 1 : 0}}));
    audit(ctx.svc, &ctx.user(), "notification.clear", "user:" + ctx.user().user_id,
          {{"onlyRead", only_read}, {"removed", r}});
    publish_unread_count(ctx.svc, ctx.user().user_id);
    return Reply::no_content();
}

Outcome stream(RequestContext& ctx) {
    App& a = ctx.svc;
    std::string user_id = ctx.user().user_id;
    // The count is read before subscribing and handed to subscribe as the stream's first message.
    auto unread = TAVRIN_TRY(unread_count(a, user_id));
    // The first message tells a new stream where the count stands.
    auto subscription = a.hub.subscribe(user_id, event_text("unread", {{"count", unread}}));
    ctx.res.set_header("Cache-Control", "no-cache");
    ctx.res.set_header("X-Accel-Buffering", "no");
    ctx.res.set_chunked_content_provider(
        "text/event-stream",
        [&a, subscription](std::size_t, httplib::DataSink& sink) {
            // A comment line every 10 s keeps proxies open and reveals clients that went away.
            auto event = a.hub.next(subscription, std::chrono::seconds(10));
            if (!event) {
                sink.done();
                return true;
            }
            std::string chunk = event->empty() ? ": keep-alive\n\n" : "data: " + *event + "\n\n";
            return sink.write(chunk.data(), chunk.size());
        },
        [&a, subscription](bool) { a.hub.unsubscribe(subscription); });
    return Reply::streamed();
}

}  // namespace

// The row is read back after insert, so the pushed event has exactly the API shape. The unread
// count is pushed right after it.
Result<Json> publish_notification(App& a, const NewNotification& n) {
    std::string id = "ntf-" + random_hex(10);
    std::int64_t now = a.now_ms();
    TAVRIN_TRY(
        a.db->execute("INSERT INTO notifications (id, user_id, title, body, type, category, "
                      "severity, is_read, created_at, data) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
                      {id, n.user_id, n.title, n.body, n.type, nullable(n.category), n.severity,
                       now, n.data.dump()}));
    auto stored = TAVRIN_TRY(
        a.db->first<Json>(std::string(k_columns) + "WHERE id = ?", {id}, map_notification));
    // If the row cannot be read back, nothing is published.
    if (!stored) return internal_error("the notification vanished");
    a.hub.publish(n.user_id, event_text("notification", *stored));
    publish_unread_count(a, n.user_id);
    return std::move(*stored);
}

// A failed count is not reported: no event is sent.
void publish_unread_count(App& a, const std::string& user_id) {
    auto unread = unread_count(a, user_id);
    if (unread) a.hub.publish(user_id, event_text("unread", {{"count", *unread}}));
}

NewNotification generated_notification(std::int64_t tick, const std::string& user_id) {
    struct Sample {
        const char* type;
        const char* severity;
        const char* title;
        const char* body;
    };
    static constexpr std::array<Sample, 6> samples = {{
        {"ads.budget.low", "warning", "Budget running low",
         "\"NW Home - Pillows - Broad\" has used 85% of its daily budget."},
        {"ads.report.ready", "info", "Reports imported",
         "Yesterday's Sponsored Products reports are ready."},
        {"ads.rule.executed", "info", "Bid rule ran",
         "\"Raise bids on top converters\" changed 6 keywords."},
        {"ads.campaign.out_of_budget", "critical", "Campaign out of budget",
         "\"Cedar Trail - Tents - Exact\" stopped delivering: its daily budget is spent."},
        {"ads.search_term.harvest", "info", "New search terms to harvest",
         "12 converting search terms are not yet keywords."},
        {"ads.authorization.expiring", "warning", "Authorization expires soon",
         "Amazon Ads access for Northwind Home UK expires in 5 days."},
    }};
    // Samples cycle by tick. For example, tick 7 gives 7 % 6 = 1, the "Reports imported" sample.
    // Category is left unset, so the list filter matches these by type prefix.
    const auto& s = samples[static_cast<std::size_t>(tick) % samples.size()];
    NewNotification n;
    n.user_id = user_id;
    n.type = s.type;
    n.severity = s.severity;
    n.title = s.title;
    n.body = s.body;
    n.data = {{"generated", true}};
    return n;
}

void register_notification_routes(Router& r) {
    r.get("/notifications", Access::signed_in, list);
    r.get("/notifications/unread-count", Access::signed_in, count);
    // EventSource cannot send headers, so the stream also takes the token from the query.
    r.get("/notifications/stream", Access::signed_in_or_query_token, stream);
    r.post("/notifications/read-all", Access::signed_in, mark_all_read);
    r.del("/notifications/clear", Access::signed_in, clear);
    r.patch("/notifications/([^/]+)/read", Access::signed_in, mark_read);
    r.del("/notifications/([^/]+)", Access::signed_in, remove);
}

}  // namespace sandbox
