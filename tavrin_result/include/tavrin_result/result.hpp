#pragma once

// One value-or-error type for the whole tree: the session library, the window shell, the host and
// the sandbox service all report failures as values through it. g++ 12 has no std::expected; this
// covers what the code needs and nothing more. Standard library only, so that the session library
// (which other apps' tooling may build) keeps no dependency beyond it.

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavrin_result {

// Wraps an error so that a Result<T, E> can be built from it even when T and E are the same type.
template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> failure(E&& error) {
    return Failure<std::decay_t<E>>{std::forward<E>(error)};
}

// A string literal fails as a std::string, the common error type.
inline Failure<std::string> failure(const char* message) {
    return Failure<std::string>{message};
}

template <class T, class E = std::string>
class [[nodiscard]] Result {
  public:
    using value_type = T;  // NOLINT(readability-identifier-naming): standard member name
    using error_type = E;  // NOLINT(readability-identifier-naming): standard member name

    template <class U = T>
    requires std::constructible_from<T, U&&> &&
        (!std::is_same_v<std::remove_cvref_t<U>, Result>)Result(U&& value)
        : m_state(std::in_place_index<0>, std::forward<U>(value)) {}

    template <class G>
    requires std::constructible_from<E, G> Result(Failure<G> failed)
        : m_state(std::in_place_index<1>, E(std::move(failed.error))) {}

    bool has_value() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    // Asking for the value of a failure (or the error of a success) is a programming error;
    // std::get reports it rather than reading the wrong member.
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const& { return std::get<1>(m_state); }
    E&& error() && { return std::get<1>(std::move(m_state)); }

    template <class U>
    T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

  private:
    std::variant<T, E> m_state;
};

template <class E>
class [[nodiscard]] Result<void, E> {
  public:
    using value_type = void;  // NOLINT(readability-identifier-naming): standard member name
    using error_type = E;     // NOLINT(readability-identifier-naming): standard member name

    Result() = default;

    template <class G>
    requires std::constructible_from<E, G> Result(Failure<G> failed)
        : m_error(E(std::move(failed.error))) {}

    bool has_value() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return has_value(); }

    // Present so that TAVRIN_TRY works on results with and without a value.
    void value() const noexcept {}

    const E& error() const& { return m_error.value(); }
    E&& error() && { return std::move(m_error).value(); }

  private:
    std::optional<E> m_error;
};

// Success without a value, failure with a message.
using Status = Result<void, std::string>;

inline Status success() {
    return {};
}

}  // namespace tavrin_result

// Evaluates a result; on failure returns its error from the enclosing function (which must return
// a Result whose error type can be built from it), otherwise yields the value. Replaces the
// hand-written "if it failed, return the error" lines. Uses a GNU statement expression, which g++
// and clang both support.
#define TAVRIN_TRY(expression)                                                      \
    __extension__({                                                                 \
        auto&& tavrin_try_result_ = (expression);                                   \
        if (!tavrin_try_result_)                                                    \
            return ::tavrin_result::failure(std::move(tavrin_try_result_).error()); \
        std::move(tavrin_try_result_).value();                                      \
    })
