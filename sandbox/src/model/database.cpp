/*
 * Wraps one SQLite connection. It opens the connection in WAL mode, caches prepared statements by
 * their SQL text, binds SqlValue parameters and reads result columns through Row. The query
 * methods take m_mutex before touching the shared statement cache, and Transaction holds the same
 * lock from BEGIN IMMEDIATE until commit or destruction.
 */
#include "sandbox/database.hpp"

namespace sandbox {

// SQL NULL reads as an empty string; the length comes from sqlite3_column_bytes, read after the
// text pointer, so embedded NUL bytes are kept.
std::string Row::text(int column) const {
    const auto* p = sqlite3_column_text(m_statement, column);
    if (p == nullptr) return {};
    return {reinterpret_cast<const char*>(p),
            static_cast<size_t>(sqlite3_column_bytes(m_statement, column))};
}

std::optional<std::string> Row::optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return text(column);
}

std::int64_t Row::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}
double Row::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}
// Tells NULL apart from an empty string or zero, which text and integer cannot do.
bool Row::is_null(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::string Row::bytes(int column) const {
    const void* p = sqlite3_column_blob(m_statement, column);
    if (p == nullptr) return {};
    return {static_cast<const char*>(p),
            static_cast<size_t>(sqlite3_column_bytes(m_statement, column))};
}

Result<std::unique_ptr<Database>> Database::open(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    std::unique_ptr<Database> db(new Database(raw));
    if (rc != SQLITE_OK) {
        return internal_error("cannot open database " + path + ": " + sqlite3_errstr(rc));
    }
    sqlite3_busy_timeout(raw, 5000);
    TAVRIN_TRY(db->script(
        "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"));
    return db;
}

Failure Database::sqlite_failure(std::string_view what) const {
    return internal_error(std::string("database error (") + std::string(what) +
                          "): " + sqlite3_errmsg(m_db.get()));
}

Result<void> Database::script(std::string_view sql) {
    std::lock_guard lock(m_mutex);
    char* message = nullptr;
    int rc = sqlite3_exec(m_db.get(), std::string(sql).c_str(), nullptr, nullptr, &message);
    std::unique_ptr<char, decltype(&sqlite3_free)> owned(message, &sqlite3_free);
    if (rc != SQLITE_OK)
        return internal_error(std::string("database error: ") + (message ? message : "unknown"));
    return success();
}

// Statements are cached by SQL text and kept for the connection's lifetime; each use resets the
// statement and clears old bindings first. Parameters bind from index 1 in list order, and strings
// and blobs are copied by SQLite (SQLITE_TRANSIENT), so the temporaries may go away. Callers hold
// m_mutex while calling.
Result<sqlite3_stmt*> Database::prepare(std::string_view sql,
                                        std::initializer_list<SqlValue> params) {
    std::string key(sql);
    auto it = m_statements.find(key);
    if (it == m_statements.end()) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(m_db.get(), key.data(), static_cast<int>(key.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        // owned frees a partly prepared statement when preparation fails.
        StatementPtr owned(raw);
        if (rc != SQLITE_OK) return sqlite_failure("prepare");
        it = m_statements.emplace(key, std::move(owned)).first;
    }
    sqlite3_stmt* s = it->second.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    int index = 1;
    for (const auto& p : params) {
        int rc = std::visit(
            [&](const auto& v) -> int {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    return sqlite3_bind_null(s, index);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    return sqlite3_bind_int64(s, index, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    return sqlite3_bind_double(s, index, v);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return sqlite3_bind_text64(s, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                               SQLITE_UTF8);
                } else {
                    return sqlite3_bind_blob64(s, index, v.bytes.data(), v.bytes.size(),
                                               SQLITE_TRANSIENT);
                }
            },
            p);
        if (rc != SQLITE_OK) return sqlite_failure("bind");
        ++index;
    }
    return s;
}

// Steps through any result rows and discards them, then returns sqlite3_changes, the number of
// rows changed by the most recent insert, update or delete.
Result<std::int64_t> Database::execute(std::string_view sql,
                                       std::initializer_list<SqlValue> params) {
    std::lock_guard lock(m_mutex);
    auto s = TAVRIN_TRY(prepare(sql, params));
    int rc = sqlite3_step(s);
    while (rc == SQLITE_ROW) rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return sqlite_failure("step");
    return static_cast<std::int64_t>(sqlite3_changes(m_db.get()));
}

// A callback returning false stops early and still counts as success; the statement is reset
// either way so the cache can reuse it.
Result<void> Database::each_until(std::string_view sql, std::initializer_list<SqlValue> params,
                                  const std::function<bool(const Row&)>& on_row) {
    std::lock_guard lock(m_mutex);
    auto s = TAVRIN_TRY(prepare(sql, params));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (!on_row(Row(s))) {
            rc = SQLITE_DONE;
            break;
        }
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return sqlite_failure("step");
    return success();
}

Result<void> Database::each(std::string_view sql, std::initializer_list<SqlValue> params,
                            const std::function<void(const Row&)>& on_row) {
    return each_until(sql, params, [&](const Row& r) {
        on_row(r);
        return true;
    });
}

std::int64_t Database::change_count() {
    std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(sqlite3_total_changes64(m_db.get()));
}

// Returns 0 when the query yields no row, so a missing row and a zero value look alike.
Result<std::int64_t> Database::scalar(std::string_view sql,
                                      std::initializer_list<SqlValue> params) {
    auto r =
        TAVRIN_TRY(first<std::int64_t>(sql, params, [](const Row& rw) { return rw.integer(0); }));
    return r.value_or(0);
}

// BEGIN IMMEDIATE takes the database write lock up front, and holding m_mutex keeps other threads
// off the connection until the transaction ends. execute locks m_mutex again on the same thread,
// so that mutex must allow recursive locking.
Database::Transaction::Transaction(Database& db) : m_db(db), m_lock(db.m_mutex) {
    (void)m_db.execute("BEGIN IMMEDIATE");
}

// A transaction that was never committed, including one left by an early return, is rolled back
// here.
Database::Transaction::~Transaction() {
    if (!m_done) (void)m_db.execute("ROLLBACK");
}

// A failed COMMIT is rolled back and reported; m_done is set either way, so the destructor does
// not roll back a second time.
Result<void> Database::Transaction::commit() {
    auto r = m_db.execute("COMMIT");
    m_done = true;
    if (!r) {
        (void)m_db.execute("ROLLBACK");
        return tavrin_result::failure(r.error());
    }
    return success();
}

}  // namespace sandbox
