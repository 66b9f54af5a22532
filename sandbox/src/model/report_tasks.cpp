/*
 * Stores simulated report tasks in SQLite and moves them along a fixed path of waiting,
 * requesting, downloading, ingesting and ready as time passes. TaskRow carries one row: position
 * maps its status and stage onto the path, and move_to writes a step back as status and stage.
 * Creating or retrying a task copies the next scripted plan from the app's report script into the
 * plan columns. catch_up later replays every step due by the clock, and strike_plan turns the
 * planned stage into a failure or a delay. list_report_tasks catches up and saves tasks on read,
 * while advance_report_task moves one step by hand.
 */
#include "sandbox/report_tasks.hpp"

#include "sandbox/crypto.hpp"
#include "sandbox/staged_task.hpp"

namespace sandbox {

// Adds the scheduling and plan columns to report_tasks; each has a default or allows NULL, so rows
// written before these columns still load.
const char k_report_task_schema[] = R"sql(
ALTER TABLE report_tasks ADD COLUMN scheduled INTEGER NOT NULL DEFAULT 0;
ALTER TABLE report_tasks ADD COLUMN dimension TEXT;
ALTER TABLE report_tasks ADD COLUMN granularity TEXT;
ALTER TABLE report_tasks ADD COLUMN plan_outcome TEXT;
ALTER TABLE report_tasks ADD COLUMN plan_stage TEXT;
ALTER TABLE report_tasks ADD COLUMN plan_message TEXT;
ALTER TABLE report_tasks ADD COLUMN plan_queue_unavailable INTEGER NOT NULL DEFAULT 0;
)sql";

namespace {

// The pipeline as one path of stages; the stored status and stage are derived from it.
const StagedTask& pipeline() {
    static const StagedTask stages({"waiting", "requesting", "downloading", "ingesting", "ready"},
                                   {}, {"failed"});
    return stages;
}

struct TaskRow {
    std::string id;
    std::string account_id;
    std::string report_kind;
    std::string from;
    std::string to;
    std::string status;
    std::optional<std::string> stage;
    bool queue_unavailable = false;
    std::optional<std::string> error;
    std::int64_t updated_at = 0;
    bool scheduled = false;
    std::optional<std::string> plan_outcome;
    std::optional<std::string> plan_stage;
    std::optional<std::string> plan_message;
    bool plan_queue_unavailable = false;

    // Where the task stands on the pipeline path.
    std::string position() const {
        // completed maps back to ready, and an active row without a stage counts as requesting;
        // failed and delayed are returned as they are, although they are not steps of the path.
        if (status == "waiting") return "waiting";
        if (status == "completed") return "ready";
        if (status == "active") return stage.value_or("requesting");
        return status;
    }

    // Every move clears the queue flag and the error, so a resumed or advanced task drops what a
    // plan set. Example: move_to("downloading", t) gives status active with stage downloading.
    void move_to(const std::string& step, std::int64_t at) {
        if (step == "waiting") {
            status = "waiting";
            stage.reset();
        } else if (step == "ready") {
            status = "completed";
            stage = "ready";
        } else {
            status = "active";
            stage = step;
        }
        queue_unavailable = false;
        error.reset();
        updated_at = at;
    }

    Json to_json() const {
        Json t{{"id", id},
               {"accountId", account_id},
               {"reportKind", report_kind},
               {"from", from},
               {"to", to},
               {"status", status},
               {"queueUnavailable", queue_unavailable},
               {"updatedAt", updated_at}};
        if (stage) t["stage"] = *stage;
        if (error) t["error"] = *error;
        return t;
    }
};

constexpr const char* k_task_columns =
    "SELECT id, account_id, report_kind, from_date, to_date, status, stage, queue_unavailable, "
    "error, updated_at, scheduled, plan_outcome, plan_stage, plan_message, plan_queue_unavailable "
    "FROM report_tasks ";

// Positions follow k_task_columns and the braces follow TaskRow's field order, so all three must
// change together.
TaskRow task_of(const Row& r) {
    return {r.text(0),           r.text(1),           r.text(2),          r.text(3),
            r.text(4),           r.text(5),           r.optional_text(6), r.integer(7) != 0,
            r.optional_text(8),  r.integer(9),        r.integer(10) != 0, r.optional_text(11),
            r.optional_text(12), r.optional_text(13), r.integer(14) != 0};
}

Result<std::optional<TaskRow>> load_task(App& a, const std::string& id) {
    return a.db->first<TaskRow>(std::string(k_task_columns) + "WHERE id = ?", {id}, task_of);
}

Result<void> save_task(App& a, const TaskRow& t) {
    TAVRIN_TRY(a.db->execute(
        "UPDATE report_tasks SET status = ?, stage = ?, queue_unavailable = ?, error = ?, "
        "updated_at = ?, scheduled = ?, plan_outcome = ?, plan_stage = ?, plan_message = ?, "
        "plan_queue_unavailable = ? WHERE id = ?",
        {t.status, nullable(t.stage), std::int64_t{t.queue_unavailable}, nullable(t.error),
         t.updated_at, std::int64_t{t.scheduled}, nullable(t.plan_outcome), nullable(t.plan_stage),
         nullable(t.plan_message), std::int64_t{t.plan_queue_unavailable}, t.id}));
    return success();
}

// Gives a queued task the next scripted plan, if any.
void plan_task(App& a, TaskRow& t) {
    auto plan = a.reports.take();
    // Old plan fields are cleared first, so an empty script leaves the task with no plan rather
    // than the previous one.
    t.plan_outcome.reset();
    t.plan_stage.reset();
    t.plan_message.reset();
    t.plan_queue_unavailable = false;
    if (!plan) return;
    t.plan_outcome = report_outcome_name(plan->outcome);
    t.plan_stage = plan->stage;
    t.plan_message = plan->message;
    t.plan_queue_unavailable = plan->queue_unavailable;
}

// Applies the plan when the task reaches its stage; answers whether the task stopped there.
bool strike_plan(TaskRow& t, const std::string& step, std::int64_t at) {
    // Fires only on the stage the plan names, and the plan is cleared once it fires, so each plan
    // strikes at most once.
    if (!t.plan_outcome || t.plan_stage.value_or("") != step) return false;
    bool failed = *t.plan_outcome == "failed";
    t.status = failed ? "failed" : "delayed";
    t.stage = step;
    // The queue flag is set only for a delay; a failure always reports false.
    t.queue_unavailable = !failed && t.plan_queue_unavailable;
    std::string fallback = failed ? "The platform could not produce the report"
                                  : "The platform is busy; the task will be retried";
    // A missing or empty plan message falls back to the stock text for the outcome.
    t.error = t.plan_message && !t.plan_message->empty() ? *t.plan_message : fallback;
    t.updated_at = at;
    t.plan_outcome.reset();
    t.plan_stage.reset();
    t.plan_message.reset();
    t.plan_queue_unavailable = false;
    return true;
}

// Takes every step that has come due by `now`; answers whether anything changed.
bool catch_up(TaskRow& t, std::int64_t now, std::int64_t step_ms) {
    // Unscheduled tasks and a zero or negative step are left untouched.
    if (!t.scheduled || step_ms <= 0) return false;
    bool changed = false;
    for (;;) {
        if (t.status == "delayed") {
            // A delayed task resumes the stage it was delayed at, one step later.
            if (now - t.updated_at < step_ms) return changed;
            // The resume time is measured from the delay, not from now. With step_ms 1000, a task
            // delayed at 5000 resumes at 6000 even when caught up at 9000, and the next pass asks
            // the pipeline for the steps due from 6000.
            std::string resume = t.stage.value_or("requesting");
            t.move_to(resume, t.updated_at + step_ms);
            changed = true;
            continue;
        }
        auto steps = pipeline().due(t.position(), t.updated_at, now, step_ms);
        if (steps.empty()) return changed;
        bool stopped = false;
        for (const auto& s : steps) {
            changed = true;
            // A struck plan ends this batch; the due steps after it are not taken on the old
            // timeline.
            if (strike_plan(t, s.stage, s.at_ms)) {
                stopped = true;
                break;
            }
            t.move_to(s.stage, s.at_ms);
        }
        // A failure or a walk without a strike ends catch-up; only a delay loops back to wait out
        // its step.
        if (!stopped || t.status != "delayed") return changed;
    }
}

}  // namespace

Result<Json> create_report_task(App& a, const NewReportTask& task) {
    TaskRow t;
    t.id = "rpt-" + random_hex(8);
    t.account_id = task.account_id;
    t.report_kind = task.report_kind;
    t.from = task.from;
    t.to = task.to;
    t.scheduled = true;
    t.move_to("waiting", a.now_ms());
    // The plan is taken before the insert so that save_task writes it along with the scheduled
    // flag, which the INSERT leaves out.
    plan_task(a, t);
    Database::Transaction tx(*a.db);
    TAVRIN_TRY(a.db->execute(
        "INSERT INTO report_tasks (id, account_id, report_kind, from_date, to_date, status, "
        "updated_at, dimension, granularity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {t.id, t.account_id, t.report_kind, t.from, t.to, t.status, t.updated_at, task.dimension,
         task.granularity}));
    TAVRIN_TRY(save_task(a, t));
    // Older tasks beyond the kept number are dropped with the newest insert.
    TAVRIN_TRY(a.db->execute(
        "DELETE FROM report_tasks WHERE account_id = ?1 AND id NOT IN (SELECT id FROM "
        "report_tasks WHERE account_id = ?1 ORDER BY updated_at DESC, rowid DESC LIMIT ?2)",
        {t.account_id, k_report_tasks_kept}));
    TAVRIN_TRY(tx.commit());
    return t.to_json();
}

Result<Json> retry_report_task(App& a, const std::string& account_id, const std::string& task_id) {
    auto held = a.db->hold();
    auto found = TAVRIN_TRY(load_task(a, task_id));
    if (!found || found->account_id != account_id) {
        return not_found("no report task " + task_id + " in account " + account_id);
    }
    TaskRow t = std::move(*found);
    // Catching up first lets a task whose planned failure has come due since it was last read be
    // retried now. The caught-up state is not saved when the retry is refused.
    catch_up(t, a.now_ms(), a.reports.step_ms);
    if (t.status != "failed") {
        return conflict("report task " + task_id + " is " + t.status +
                        "; only a failed task can be retried");
    }
    // A retry restarts from waiting with a fresh plan from the script, replacing any plan left on
    // the row.
    t.scheduled = true;
    t.move_to("waiting", a.now_ms());
    plan_task(a, t);
    TAVRIN_TRY(save_task(a, t));
    return t.to_json();
}

Result<Json> list_report_tasks(App& a, const std::string& account_id) {
    auto held = a.db->hold();
    std::vector<TaskRow> tasks;
    // Only the newest k_report_tasks_kept rows are read and caught up; rowid breaks ties between
    // equal timestamps.
    TAVRIN_TRY(a.db->each(std::string(k_task_columns) +
                              "WHERE account_id = ? ORDER BY updated_at DESC, rowid DESC LIMIT ?",
                          {account_id, k_report_tasks_kept},
                          [&](const Row& rw) { tasks.push_back(task_of(rw)); }));
    std::int64_t now = a.now_ms();
    bool moved = false;
    for (auto& t : tasks) {
        // Only tasks that actually changed are written back.
        if (!catch_up(t, now, a.reports.step_ms)) continue;
        TAVRIN_TRY(save_task(a, t));
        moved = true;
    }
    if (moved) {
        // Catch-up can move updated_at forward, so the list is re-sorted; stable_sort keeps the
        // rowid order among equal times.
        std::stable_sort(tasks.begin(), tasks.end(), [](const TaskRow& l, const TaskRow& r) {
            return l.updated_at > r.updated_at;
        });
    }
    Json out = Json::array();
    for (const auto& t : tasks) out.push_back(t.to_json());
    return out;
}

Result<Json> advance_report_task(App& a, const std::string& task_id) {
    auto held = a.db->hold();
    auto found = TAVRIN_TRY(load_task(a, task_id));
    if (!found) return not_found("no report task " + task_id);
    TaskRow t = std::move(*found);
    std::string position = t.position();
    // A failed or delayed task is sent back to requesting. Any other position takes the next step
    // of the path, and the task gets a conflict when next gives back the same position.
    if (position == "failed" || position == "delayed") {
        position = "requesting";
    } else {
        std::string next = pipeline().next(position);
        if (next == position) return conflict("report task " + task_id + " is already " + t.status);
        position = next;
    }
    // The step is stamped with the current time and clears any error, but the plan columns stay on
    // the row for catch_up to strike later.
    t.move_to(position, a.now_ms());
    TAVRIN_TRY(save_task(a, t));
    return t.to_json();
}

}  // namespace sandbox
