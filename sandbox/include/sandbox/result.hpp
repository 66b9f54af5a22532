#pragma once
// Failures travel as values: every fallible operation of the service answers a result that holds
// either its value or an ApiError carrying the HTTP status and the message a client will read.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sandbox {

struct ApiError {
  int status = 500;
  std::string message;
};

inline ApiError bad_request(std::string m) { return {400, std::move(m)}; }
inline ApiError unauthorized(std::string m) { return {401, std::move(m)}; }
inline ApiError forbidden(std::string m) { return {403, std::move(m)}; }
inline ApiError not_found(std::string m) { return {404, std::move(m)}; }
inline ApiError conflict(std::string m) { return {409, std::move(m)}; }
inline ApiError unprocessable(std::string m) { return {422, std::move(m)}; }
inline ApiError internal_error(std::string m) { return {500, std::move(m)}; }

template <class T>
class result {
 public:
  result(T value) : m_value(std::move(value)) {}         // NOLINT(google-explicit-constructor)
  result(ApiError error) : m_value(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(m_value); }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<T>(m_value); }
  const T& value() const& { return std::get<T>(m_value); }
  T&& value() && { return std::get<T>(std::move(m_value)); }
  T* operator->() { return &std::get<T>(m_value); }
  const T* operator->() const { return &std::get<T>(m_value); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const ApiError& error() const { return std::get<ApiError>(m_value); }

 private:
  std::variant<T, ApiError> m_value;
};

template <>
class result<void> {
 public:
  result() = default;
  result(ApiError error) : m_error(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !m_error.has_value(); }
  explicit operator bool() const { return ok(); }
  const ApiError& error() const { return *m_error; }

 private:
  std::optional<ApiError> m_error;
};

inline result<void> success() { return {}; }

}  // namespace sandbox
