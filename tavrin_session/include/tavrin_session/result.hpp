#pragma once

// A small value-or-error type for code that reports failures as values. g++ 12 has no
// std::expected; this covers what the libraries need and nothing more.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavrin_session {

// Wraps an error so that a Result<T, E> can be built from it even when T and E are the same type.
template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> failure(E&& error) {
    return Failure<std::decay_t<E>>{std::forward<E>(error)};
}

template <class T, class E = std::string>
class [[nodiscard]] Result {
  public:
    using value_type = T;
    using error_type = E;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}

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
    using value_type = void;
    using error_type = E;

    Result() = default;

    template <class G>
    requires std::constructible_from<E, G> Result(Failure<G> failed)
        : m_error(E(std::move(failed.error))) {}

    bool has_value() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return has_value(); }

    const E& error() const& { return m_error.value(); }
    E&& error() && { return std::move(m_error).value(); }

  private:
    std::optional<E> m_error;
};

// Success without a value.
using Status = Result<void, std::string>;

}  // namespace tavrin_session
