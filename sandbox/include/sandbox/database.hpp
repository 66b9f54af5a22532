#pragma once
// SQLite behind one connection. Every statement is prepared (and cached), parameters are always
// bound, and one recursive mutex serialises access so request threads can share the connection.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "sandbox/result.hpp"

namespace sandbox {

struct Blob {
    std::string bytes;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// Makes an optional value bind as NULL when absent; flags bind as 0/1 and enums as their number.
template <class T>
SqlValue nullable(const std::optional<T>& v) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, bool>) {
        return std::int64_t{*v ? 1 : 0};
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int64_t>(*v);
    } else {
        return SqlValue(*v);
    }
}

class Row {
  public:
    explicit Row(sqlite3_stmt* statement) : m_statement(statement) {}
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    bool is_null(int column) const;
    std::string bytes(int column) const;

  private:
    sqlite3_stmt* m_statement;
};

class Database {
  public:
    static Result<std::unique_ptr<Database>> open(const std::string& path);

    // Runs several statements without parameters (schema scripts only).
    Result<void> script(std::string_view sql);
    // Runs one statement; answers the number of rows it changed.
    Result<std::int64_t> execute(std::string_view sql, std::initializer_list<SqlValue> params = {});
    Result<void> each(std::string_view sql, std::initializer_list<SqlValue> params,
                      const std::function<void(const Row&)>& on_row);
    // The first row mapped by `map`, or none.
    template <class T>
    Result<std::optional<T>> first(std::string_view sql, std::initializer_list<SqlValue> params,
                                   const std::function<T(const Row&)>& map) {
        std::optional<T> found;
        TAVRIN_TRY(each_until(sql, params, [&](const Row& rw) {
            found = map(rw);
            return false;
        }));
        return found;
    }
    Result<std::int64_t> scalar(std::string_view sql, std::initializer_list<SqlValue> params = {});

    // Grows with every row any statement of this connection changed; equal counts mean unchanged
    // data.
    std::int64_t change_count();

    // Holds the connection for a group of statements that must not interleave with other threads.
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(m_mutex); }

    // BEGIN IMMEDIATE ... COMMIT, rolled back when not committed.
    class Transaction {
      public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        Result<void> commit();

      private:
        Database& m_db;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_done = false;
    };

  private:
    struct ConnectionCloser {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    explicit Database(sqlite3* db) : m_db(db) {}
    Result<sqlite3_stmt*> prepare(std::string_view sql, std::initializer_list<SqlValue> params);
    Result<void> each_until(std::string_view sql, std::initializer_list<SqlValue> params,
                            const std::function<bool(const Row&)>& on_row);
    Failure sqlite_failure(std::string_view what) const;

    std::unique_ptr<sqlite3, ConnectionCloser> m_db;
    std::recursive_mutex m_mutex;
    std::unordered_map<std::string, StatementPtr> m_statements;
};

}  // namespace sandbox
