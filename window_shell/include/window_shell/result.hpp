#pragma once

#include <string>
#include <utility>
#include <variant>

namespace window_shell {

// The error side of a result: one message in the shell's (or the system's) words.
struct Failure {
    std::string message;
};

inline Failure fail(std::string message) {
    return Failure{std::move(message)};
}

// An expected-style result: a value or a failure. Failures are values; nothing here throws
// except value() on a failure, which is a programming error.
template <class T>
class Result {
  public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(m_state).message; }

  private:
    std::variant<T, Failure> m_state;
};

template <>
class Result<void> {
  public:
    Result() = default;
    Result(Failure error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return m_error.message; }

  private:
    Failure m_error;
    bool m_failed = false;
};

inline Result<void> success() {
    return {};
}

}  // namespace window_shell
