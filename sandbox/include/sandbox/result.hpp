#pragma once
// Failures travel as values: every fallible operation of the service answers a result that holds
// either its value or an ApiError carrying the HTTP status and the message a client will read.
#include <string>
#include <utility>

#include "tavrin_result/result.hpp"

namespace sandbox {

struct ApiError {
    int status = 500;
    std::string message;
};

template <class T>
using Result = tavrin_result::Result<T, ApiError>;

using Failure = tavrin_result::Failure<ApiError>;

inline Failure fail(int status, std::string m) {
    return Failure{ApiError{status, std::move(m)}};
}
inline Failure fail(ApiError e) {
    return Failure{std::move(e)};
}

inline Failure bad_request(std::string m) {
    return fail(400, std::move(m));
}
inline Failure unauthorized(std::string m) {
    return fail(401, std::move(m));
}
inline Failure forbidden(std::string m) {
    return fail(403, std::move(m));
}
inline Failure not_found(std::string m) {
    return fail(404, std::move(m));
}
inline Failure conflict(std::string m) {
    return fail(409, std::move(m));
}
inline Failure unprocessable(std::string m) {
    return fail(422, std::move(m));
}
inline Failure internal_error(std::string m) {
    return fail(500, std::move(m));
}

inline Result<void> success() {
    return {};
}

}  // namespace sandbox
