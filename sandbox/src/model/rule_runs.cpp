// Evaluation of automation rules over the fact table, the runs of enabled rules, and the
// executions live runs record and a person later reconciles.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sandbox/ad_facts.hpp"
#include "sandbox/ad_metrics.hpp"
#include "sandbox/ads_routes.hpp"
#include "sandbox/automation_rules.hpp"

namespace sandbox {
namespace {

// Caps the hits written by Evaluation::to_json; affectedCount there still counts every hit.
constexpr std::size_t k_max_hits_shown = 50;

// One object a rule may change. For a campaign, campaign_id is the object's own id, so the
// campaign filter in candidates_of works for every scope. bid_micros stays empty for campaigns and
// for keywords whose group has no default either.
struct Candidate {
    std::int64_t id = 0;
    std::string name;
    std::int64_t campaign_id = 0;
    std::optional<std::int64_t> bid_micros;
    std::string state;
};

// Any scope other than campaign or ad_group, including an unrecognised one, is treated as keyword,
// here and in family_of.
EntityKind kind_of(const std::string& scope_kind) {
    if (scope_kind == "campaign") return EntityKind::campaign;
    if (scope_kind == "ad_group") return EntityKind::ad_group;
    return EntityKind::keyword;
}

const char* family_of(const std::string& scope_kind) {
    if (scope_kind == "campaign") return "campaigns";
    if (scope_kind == "ad_group") return "ad-groups";
    return "keywords";
}

// Objects a rule may change: enabled ones outside archived campaigns. Negative keywords carry no
// bid and no traffic, so keyword rules look at positive keywords only.
Result<std::vector<Candidate>> candidates_of(App& a, const Rule& rule) {
    std::string sql;
    if (rule.scope_kind == "campaign") {
        sql =
            "SELECT c.id, c.name, c.id, NULL, c.state FROM ad_campaigns c WHERE c.account_id = ? "
            "AND c.state = 'enabled' AND c.status <> 'archived' ORDER BY c.id";
    } else if (rule.scope_kind == "ad_group") {
        sql =
            "SELECT g.id, g.name, g.campaign_id, g.default_bid_micros, g.state FROM ad_groups g "
            "JOIN ad_campaigns c ON c.id = g.campaign_id WHERE g.account_id = ? AND g.state = "
            "'enabled' AND c.state <> 'archived' ORDER BY g.id";
    } else {
        // A keyword without its own bid bids its ad group's default.
        sql =
            "SELECT k.id, k.keyword_text, k.campaign_id, COALESCE(k.bid_micros, "
            "g.default_bid_micros), k.state FROM ad_keywords k JOIN ad_campaigns c ON c.id = "
            "k.campaign_id LEFT JOIN ad_groups g ON g.id = k.ad_group_id WHERE k.account_id = ? "
            "AND k.is_negative = 0 AND k.state = 'enabled' AND c.state <> 'archived' ORDER BY "
            "k.id";
    }
    std::vector<Candidate> out;
    TAVRIN_TRY(a.db->each(sql, {rule.account_id}, [&](const Row& r) {
        Candidate c{r.integer(0), r.text(1), r.integer(2), std::nullopt, r.text(4)};
        if (!r.is_null(3)) c.bid_micros = r.integer(3);
        // The campaign list is applied here rather than in SQL; an empty list means every campaign
        // of the account.
        if (!rule.campaigns.empty() && std::find(rule.campaigns.begin(), rule.campaigns.end(),
                                                 c.campaign_id) == rule.campaigns.end())
            return;
        out.push_back(std::move(c));
    }));
    return out;
}

double round2(double v) {
    // Rounds to two decimals: 33.3333 becomes 3333.33, rounds to 3333 and returns 33.33.
    return std::round(v * 100.0) / 100.0;
}

// The figure a condition compares, as the pages show it: money in currency units, ACoS and CTR in
// percent; none when its divisor is not above zero.
std::optional<double> metric_value(const std::string& metric, const MetricTotals& m) {
    if (metric == "spend") return money_amount(m.spend);
    if (metric == "clicks") return static_cast<double>(m.clicks);
    if (metric == "orders") return static_cast<double>(m.orders);
    if (metric == "impressions") return static_cast<double>(m.impressions);
    if (metric == "acos") {
        // ACoS divides raw spend by raw sales, so the two only need to share a unit: spend 30 and
        // sales 120 give 25.0. With no sales there is no figure, and the condition then fails.
        if (m.sales <= 0) return std::nullopt;
        return round2(100.0 * static_cast<double>(m.spend) / static_cast<double>(m.sales));
    }
    if (metric == "ctr") {
        if (m.impressions <= 0) return std::nullopt;
        return round2(100.0 * static_cast<double>(m.clicks) / static_cast<double>(m.impressions));
    }
    return std::nullopt;
}

bool holds(const RuleCondition& c, const MetricTotals& m) {
    auto v = metric_value(c.metric, m);
    if (!v) return false;
    if (c.op == "gt") return *v > c.threshold;
    if (c.op == "gte") return *v >= c.threshold;
    if (c.op == "lt") return *v < c.threshold;
    if (c.op == "lte") return *v <= c.threshold;
    // Equality allows a tiny tolerance, since the figure has been through floating-point division
    // and rounding.
    if (c.op == "eq") return std::fabs(*v - c.threshold) < 1e-9;
    // An unknown operator, like an unknown metric, makes the condition false.
    return false;
}

bool matches(const Rule& rule, const MetricTotals& m) {
    // A rule without conditions matches nothing, where all_of on an empty list would match every
    // object.
    if (rule.conditions.empty()) return false;
    if (rule.match_all)
        return std::all_of(rule.conditions.begin(), rule.conditions.end(),
                           [&](const RuleCondition& c) { return holds(c, m); });
    return std::any_of(rule.conditions.begin(), rule.conditions.end(),
                       [&](const RuleCondition& c) { return holds(c, m); });
}

std::int64_t to_micros(double amount) {
    // Bids are whole cents.
    return static_cast<std::int64_t>(std::llround(amount * 100.0)) * (k_micros / 100);
}

// The bid a bid action sets, capped by the largest adjustment and the bid bounds. A cap never
// turns a decrease into an increase or the other way round.
void plan_bid(const Rule& rule, RuleHit& hit) {
    if (!hit.before_micros) {
        hit.blocked_reason = "No bid to adjust";
        return;
    }
    const Protection& p = rule.protection;
    double before = money_from_micros(*hit.before_micros);
    double value = rule.value.value_or(0);
    // adjust_bid takes value as the new bid, while increase_bid and decrease_bid take it as a
    // percent; any other action kind falls to the decrease formula.
    double wanted = rule.action_kind == "adjust_bid"     ? value
                    : rule.action_kind == "increase_bid" ? before * (1 + value / 100)
                                                         : before * (1 - value / 100);
    // Example: before 1.00, increase_bid 50 and max_adjustment_pct 20 give wanted 1.50 and step
    // 0.20, so wanted is capped at 1.20 and the hit is marked limited.
    double step = before * p.max_adjustment_pct / 100;
    if (wanted > before + step) {
        wanted = before + step;
        hit.limited = true;
    } else if (wanted < before - step) {
        wanted = before - step;
        hit.limited = true;
    }
    // The upper bound is never below min_bid, so clamp's precondition holds even when max_bid is
    // set lower than min_bid.
    double bounded = std::clamp(wanted, p.min_bid, std::max(p.min_bid, p.max_bid));
    if (bounded != wanted) hit.limited = true;
    std::int64_t after = to_micros(bounded);
    // For adjust_bid the direction comes from the target set against the current bid.
    int intended = rule.action_kind == "increase_bid"   ? 1
                   : rule.action_kind == "decrease_bid" ? -1
                   : value > before                     ? 1
                   : value < before                     ? -1
                                                        : 0;
    int moved = after > *hit.before_micros ? 1 : after < *hit.before_micros ? -1 : 0;
    if (moved == 0) {
        hit.blocked_reason = hit.limited ? "The bid is already at the rule's bid bounds"
                                         : "The bid already has this value";
        return;
    }
    // Bounds can push the bid the wrong way. Decreasing a 0.30 bid by 10% with min_bid 0.50 and no
    // adjustment cap would raise it to 0.50, so the hit is blocked instead.
    if (moved != intended) {
        hit.blocked_reason = "The bid is outside the rule's bid bounds";
        return;
    }
    hit.after_micros = after;
}

Result<std::optional<std::int64_t>> last_change_at(App& a, const std::string& kind,
                                                   std::int64_t id) {
    // HAVING drops the single aggregate row when no execution matches, so the result is empty
    // rather than a NULL value. Skipped executions do not start a cooldown.
    return a.db->first<std::int64_t>(
        "SELECT MAX(performed_at) FROM ad_rule_executions WHERE object_kind = ? AND object_id = ? "
        "AND status IN ('confirmed', 'pending', 'unknown', 'reconciled_match', "
        "'reconciled_different') HAVING MAX(performed_at) IS NOT NULL",
        {kind, id}, [](const Row& r) { return r.integer(0); });
}

Json money_or_null(const std::optional<std::int64_t>& micros) {
    return micros ? Json(money_amount(*micros)) : Json(nullptr);
}

std::string execution_status(const ItemOutcome& out) {
    // A success the platform has not confirmed stays pending until it is reconciled; any status
    // other than succeeded or unknown is recorded as skipped.
    if (out.status == "succeeded") return out.platform_confirmed ? "confirmed" : "pending";
    if (out.status == "unknown") return "unknown";
    return "skipped";
}

Result<void> set_last_run(App& a, const Rule& rule, std::int64_t now, const std::string& status) {
    TAVRIN_TRY(
        a.db->execute("UPDATE ad_rules SET last_run_at = ?, last_run_status = ? WHERE id = ?",
                      {now, status, rule.id}));
    return success();
}

// A run that could not finish: the rule shows the error and its log record says why, so a person
// looks at what it did before trusting it again.
Result<void> record_failed_run(App& a, const Rule& rule, std::int64_t now,
                               const std::string& message) {
    TAVRIN_TRY(set_last_run(a, rule, now, "error"));
    // The change log gets an empty user id and the evaluate action, with the error in its after
    // data.
    return record_rule_change(a, rule, "", "evaluate", Json::object(),
                              {{"error", message}, {"source", "automation"}}, "automation");
}

Json hit_names(const Evaluation& e) {
    Json names = Json::array();
    for (const auto& h : e.hits) {
        // At most ten names, counted among unblocked hits only, in the spend order evaluate_rule
        // gives the hits.
        if (names.size() >= 10) break;
        if (!h.blocked_reason) names.push_back(h.name);
    }
    return names;
}

std::int64_t eligible_count(const Evaluation& e) {
    return std::count_if(e.hits.begin(), e.hits.end(),
                         [](const RuleHit& h) { return !h.blocked_reason; });
}

// execution_json reads these columns by index, so the order matters.
constexpr const char* k_execution_columns =
    "SELECT id, rule_id, rule_name, performed_at, object_kind, object_id, object_name, before, "
    "patch, observed, status, note, account_id FROM ad_rule_executions ";

Json parse_or(const std::string& text, Json fallback) {
    // Parsing without exceptions yields a discarded value on bad text, which is swapped for the
    // fallback.
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? fallback : j;
}

Json execution_json(const Row& r) {
    // observed is written only by reconcile_execution; until then it is NULL and shown as null.
    Json after{{"objectName", r.text(6)},
               {"objectId", public_id(kind_of(r.text(4)), r.integer(5))},
               {"objectKind", r.text(4)},
               {"patch", parse_or(r.text(8), Json::object())},
               {"observed", r.is_null(9) ? Json(nullptr) : parse_or(r.text(9), Json::object())},
               {"status", r.text(10)}};
    if (!r.is_null(11)) after["note"] = r.text(11);
    return {{"id", execution_public_id(r.integer(0))},
            {"entityId", rule_public_id(r.integer(1))},
            {"ruleName", r.text(2)},
            {"performedAt", iso8601(r.integer(3))},
            {"accountId", r.text(12)},
            {"beforeData", parse_or(r.text(7), Json::object())},
            {"afterData", std::move(after)}};
}

// The platform's current values of an execution's object; empty when it no longer exists.
Result<Json> observed_values(App& a, const std::string& kind, std::int64_t id) {
    // Campaigns have no bid column, so their result holds only state; any kind other than campaign
    // or ad_group is looked up as a keyword.
    std::string sql = kind == "campaign" ? "SELECT state, NULL FROM ad_campaigns WHERE id = ?"
                      : kind == "ad_group"
                          ? "SELECT state, default_bid_micros FROM ad_groups WHERE id = ?"
                          : "SELECT state, bid_micros FROM ad_keywords WHERE id = ?";
    auto found = TAVRIN_TRY(a.db->first<Json>(sql, {id}, [](const Row& r) {
        Json o{{"state", r.text(0)}};
        if (!r.is_null(1)) o["bid"] = money_amount(r.integer(1));
        return o;
    }));
    // A missing row gives an empty object, which reconcile_execution counts as a mismatch.
    return found.value_or(Json::object());
}

}  // namespace

Json Evaluation::to_json() const {
    Json shown = Json::array();
    for (const auto& h : hits) {
        if (shown.size() >= k_max_hits_shown) break;
        Json j{{"entityId", h.entity_id},
               {"entityKind", h.kind},
               {"name", h.name},
               {"before", money_or_null(h.before_micros)},
               {"after", money_or_null(h.after_micros)},
               {"limited", h.limited}};
        if (h.blocked_reason) j["blockedReason"] = *h.blocked_reason;
        shown.push_back(std::move(j));
    }
    // affectedCount counts every hit, blocked ones included, while hits lists at most
    // k_max_hits_shown of them.
    return {{"affectedCount", hits.size()},
            {"totalChecked", total_checked},
            {"action", action},
            {"hits", std::move(shown)}};
}

Result<Evaluation> evaluate_rule(App& a, const Rule& rule, std::int64_t now_ms) {
    // The account's time zone decides where today starts; an unknown account stops the evaluation.
    auto zone = TAVRIN_TRY(a.db->first<std::string>("SELECT timezone FROM ad_accounts WHERE id = ?",
                                                    {rule.account_id},
                                                    [](const Row& r) { return r.text(0); }));
    if (!zone) return not_found("no ad account " + rule.account_id);
    // A 404 from fill_facts is tolerated and evaluation goes on with whatever facts exist; any
    // other error ends it.
    if (auto r = fill_facts(*a.db, rule.account_id, now_ms); !r && r.error().status != 404)
        return fail(r.error());
    std::int64_t today = local_day(*zone, now_ms);
    MetricQuery q;
    q.account_id = rule.account_id;
    // Only a single campaign narrows the query; longer lists are filtered per candidate in
    // candidates_of.
    if (rule.campaigns.size() == 1) q.campaign_id = rule.campaigns.front();
    // The window is whole past days with today excluded: period_days 7 with today 100 covers days
    // 93 to 99, and a period below 1 is read as 1.
    q.days = {today - std::max(1, rule.period_days), today - 1};
    ReportSplit split = rule.scope_kind == "campaign"   ? ReportSplit::campaign
                        : rule.scope_kind == "ad_group" ? ReportSplit::ad_group
                                                        : ReportSplit::keyword;
    auto rows = TAVRIN_TRY(split_totals(*a.db, q, split, false));
    std::unordered_map<std::int64_t, MetricTotals> totals;
    // Rows that share a key are summed into one total per object.
    for (const auto& t : rows) totals[t.key] += t.metrics;

    auto objects = TAVRIN_TRY(candidates_of(a, rule));
    Evaluation e;
    e.action = rule.action_kind;
    e.total_checked = static_cast<std::int64_t>(objects.size());
    const Protection& p = rule.protection;
    for (const auto& c : objects) {
        auto it = totals.find(c.id);
        // An object with no facts gets zero totals, so it can still match a condition such as
        // clicks below a threshold, subject to the sample minimums next.
        MetricTotals m = it == totals.end() ? MetricTotals{} : it->second;
        if (!matches(rule, m)) continue;
        // Too small a sample is not evidence either way.
        if (static_cast<double>(m.clicks) < p.min_clicks || money_amount(m.spend) < p.min_spend)
            continue;
        RuleHit hit;
        hit.kind = rule.scope_kind;
        hit.id = c.id;
        hit.entity_id = public_id(kind_of(rule.scope_kind), c.id);
        hit.name = c.name;
        hit.before_micros = c.bid_micros;
        hit.state = c.state;
        hit.spend_micros = m.spend;
        // A pause leaves after_micros empty and plans no bid.
        if (rule.action_kind != "pause") plan_bid(rule, hit);
        e.hits.push_back(std::move(hit));
    }
    // Sorting by spend, largest first, gives the per-run limit to the biggest spenders; ties keep
    // candidate id order.
    std::stable_sort(e.hits.begin(), e.hits.end(), [](const RuleHit& x, const RuleHit& y) {
        return x.spend_micros > y.spend_micros;
    });
    std::int64_t eligible = 0;
    for (auto& hit : e.hits) {
        if (hit.blocked_reason) continue;
        auto last = TAVRIN_TRY(last_change_at(a, hit.kind, hit.id));
        // Cooldown is checked before the limit, and blocked hits never use up the limit. Example:
        // cooldown 24 with a change 5.5 hours ago gives "Changed by a rule 5h ago; cooldown 24h",
        // with the hours rounded down.
        if (last && p.cooldown_hours > 0 &&
            now_ms - *last < static_cast<std::int64_t>(p.cooldown_hours * k_hour_ms)) {
            hit.blocked_reason = "Changed by a rule " +
                                 std::to_string((now_ms - *last) / k_hour_ms) + "h ago; cooldown " +
                                 std::to_string(std::llround(p.cooldown_hours)) + "h";
            continue;
        }
        if (static_cast<double>(eligible) >= p.max_changes) {
            hit.blocked_reason = "Over the limit of " +
                                 std::to_string(std::llround(p.max_changes)) + " objects per run";
            continue;
        }
        ++eligible;
    }
    return e;
}

Result<void> run_rule(App& a, const Rule& rule, std::int64_t now_ms) {
    auto evaluated = evaluate_rule(a, rule, now_ms);
    // A failed evaluation is recorded on the rule and in its log, and run_rule returns the result
    // of that recording, not the evaluation error.
    if (!evaluated) return record_failed_run(a, rule, now_ms, evaluated.error().message);
    const Evaluation& e = *evaluated;
    Json summary{
        {"matches", e.hits.size()}, {"checked", e.total_checked}, {"source", "automation"}};
    // A dry run only reports how many objects would change, with up to ten names; nothing on the
    // platform is touched.
    if (!rule.live) {
        summary["wouldChange"] = eligible_count(e);
        summary["objects"] = hit_names(e);
        TAVRIN_TRY(set_last_run(a, rule, now_ms, "dry_run"));
        return record_rule_change(a, rule, "", "simulate", Json::object(), summary, "automation");
    }

    // Changes run as the rule's organisation; only org_id is filled in.
    Principal who;
    who.org_id = rule.org_id;
    std::int64_t changed = 0;
    std::int64_t failed = 0;
    for (const auto& hit : e.hits) {
        if (hit.blocked_reason) continue;
        bool pause = rule.action_kind == "pause";
        ItemOutcome out;
        // Campaign candidates carry no bid, so plan_bid blocks bid actions on them and only a
        // pause reaches this call.
        if (hit.kind == "campaign") {
            out = change_campaign_state(a, who, hit.id, "pause", "automation");
        } else {
            out =
                change_child(a, who, {kind_of(hit.kind), family_of(hit.kind), hit.id},
                             pause ? "pause" : "updateBid", pause ? std::nullopt : hit.after_micros,
                             std::nullopt, "automation", std::nullopt);
        }
        Json before{{"state", hit.state}};
        if (hit.before_micros) before["bid"] = money_amount(*hit.before_micros);
        Json patch = pause ? Json{{"state", "paused"}}
                           : Json{{"bid", money_amount(hit.after_micros.value_or(0))}};
        std::string status = execution_status(out);
        if (out.status == "failed") ++failed;
        // changed counts confirmed, pending and unknown items; failed counts only items whose
        // outcome was failed, which are recorded as skipped.
        if (status != "skipped") ++changed;
        // Every attempted hit gets an execution row, skipped ones included, with the error as its
        // note when there is one.
        TAVRIN_TRY(a.db->execute(
            "INSERT INTO ad_rule_executions (rule_id, org_id, account_id, rule_name, performed_at, "
            "object_kind, object_id, object_name, before, patch, status, note) VALUES (?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?)",
            {rule.id, rule.org_id, rule.account_id, rule.name, now_ms, hit.kind, hit.id, hit.name,
             before.dump(), patch.dump(), status,
             out.error.empty() ? SqlValue(nullptr) : SqlValue(out.error)}));
    }
    summary["changed"] = changed;
    summary["failed"] = failed;
    // The rule's last run is marked failed if any item failed, even when others changed.
    TAVRIN_TRY(set_last_run(a, rule, now_ms, failed > 0 ? "failed" : "success"));
    return record_rule_change(a, rule, "", "execute", Json::object(), summary, "automation");
}

Result<std::int64_t> run_enabled_rules(App& a, std::int64_t now_ms) {
    std::vector<std::int64_t> ids;
    std::vector<std::string> orgs;
    TAVRIN_TRY(a.db->each(
        "SELECT id, org_id FROM ad_rules WHERE is_enabled = 1 AND deleted_at IS NULL ORDER BY id",
        {}, [&](const Row& r) {
            ids.push_back(r.integer(0));
            orgs.push_back(r.text(1));
        }));
    std::int64_t failed = 0;
    // The loop stops between rules once a.stopping is set; the rule running at that moment
    // finishes first.
    for (std::size_t i = 0; i < ids.size() && !a.stopping; ++i) {
        // A rule switched off or deleted while earlier ones ran does not run.
        auto rule = load_rule(a, orgs[i], ids[i]);
        if (!rule) {
            // A rule that has vanished is skipped silently; any other read error counts as a
            // failure and is written to stderr.
            if (rule.error().status == 404) continue;
            ++failed;
            std::fprintf(stderr, "automation rule %s could not be read: %s\n",
                         rule_public_id(ids[i]).c_str(), rule.error().message.c_str());
            continue;
        }
        if (!rule->enabled) continue;
        // One broken rule must not keep the others from their hour.
        if (auto ran = run_rule(a, *rule, now_ms); !ran) {
            ++failed;
            // run_rule already records failed evaluations itself; this records its other errors,
            // such as a failed database write.
            if (auto noted = record_failed_run(a, *rule, now_ms, ran.error().message); !noted) {
                std::fprintf(stderr, "automation rule %s failed (%s) and could not say so: %s\n",
                             rule_public_id(rule->id).c_str(), ran.error().message.c_str(),
                             noted.error().message.c_str());
            }
        }
    }
    // The count is of rules that could not be read or run, not of objects.
    return failed;
}

Result<Json> list_executions(App& a, const std::string& org_id,
                             const std::optional<std::string>& account_id) {
    Json out = Json::array();
    // ?2 IS NULL makes the account filter optional; at most the newest 500 executions are
    // returned, with id breaking ties.
    TAVRIN_TRY(a.db->each(std::string(k_execution_columns) +
                              "WHERE org_id = ?1 AND (?2 IS NULL OR account_id = ?2) ORDER BY "
                              "performed_at DESC, id DESC LIMIT 500",
                          {org_id, nullable(account_id)},
                          [&](const Row& r) { out.push_back(execution_json(r)); }));
    return out;
}

Result<Json> reconcile_execution(App& a, const Principal& who, std::int64_t rule_id,
                                 std::int64_t execution_id) {
    Database::Transaction tx(*a.db);
    auto rule = TAVRIN_TRY(load_rule(a, who.org_id, rule_id, true));
    struct Found {
        std::string kind;
        std::int64_t object_id;
        std::string patch;
        std::string status;
    };
    auto found = TAVRIN_TRY(a.db->first<Found>(
        "SELECT object_kind, object_id, patch, status FROM ad_rule_executions WHERE id = ? AND "
        "rule_id = ? AND org_id = ?",
        {execution_id, rule_id, who.org_id}, [](const Row& r) {
            return Found{r.text(0), r.integer(1), r.text(2), r.text(3)};
        }));
    if (!found) {
        return not_found("no execution " + execution_public_id(execution_id) + " of rule " +
                         rule_public_id(rule_id));
    }
    // Only pending and unknown executions can be reconciled; confirmed, skipped or already
    // reconciled ones are refused.
    if (found->status != "pending" && found->status != "unknown") {
        return conflict("the execution " + execution_public_id(execution_id) + " is already " +
                        found->status + "; there is nothing to reconcile");
    }
    Json observed = TAVRIN_TRY(observed_values(a, found->kind, found->object_id));
    Json patch = parse_or(found->patch, Json::object());
    bool same = !observed.empty();
    // Every field of the patch must equal the observed value, and observed fields the patch lacks
    // are ignored. Example: patch {bid: 1.2} against {state: enabled, bid: 1.2} matches, while an
    // empty observed object never does.
    for (const auto& [field, wanted] : patch.items()) {
        if (!observed.contains(field) || observed[field] != wanted) same = false;
    }
    std::string status = same ? "reconciled_match" : "reconciled_different";
    std::int64_t now = a.now_ms();
    TAVRIN_TRY(a.db->execute(
        "UPDATE ad_rule_executions SET status = ?, observed = ?, reconciled_at = ? WHERE id = ?",
        {status, observed.dump(), now, execution_id}));
    // Whatever the platform shows, the rule stops until a person has looked at it.
    if (rule.enabled) {
        // max moves updated_at forward by at least one even if the clock reads earlier than the
        // rule's last update.
        TAVRIN_TRY(a.db->execute("UPDATE ad_rules SET is_enabled = 0, updated_at = ? WHERE id = ?",
                                 {std::max(now, rule.updated_at + 1), rule_id}));
    }
    // The log records the rule's enabled state before the reconcile and after it.
    TAVRIN_TRY(record_rule_change(a, rule, who.user_id, "reconcile", {{"isEnabled", rule.enabled}},
                                  {{"isEnabled", false},
                                   {"execution", execution_public_id(execution_id)},
                                   {"status", status}},
                                  "api"));
    // The answer is reread inside the transaction so it shows the new status and observed values.
    auto answer = TAVRIN_TRY(a.db->first<Json>(std::string(k_execution_columns) + "WHERE id = ?",
                                               {execution_id}, execution_json));
    TAVRIN_TRY(tx.commit());
    return answer.value_or(Json::object());
}

}  // namespace sandbox
