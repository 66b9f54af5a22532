/*
 * Tests for `Result` and `TAVRIN_TRY`. They cover a value and error of the same type, the void
 * result, move-only values, and early return through the macro with a custom error type. The two
 * small helpers `parse_digit` and `check_even` give `doubled_even_digit` one failure point per
 * step.
 */
#include "tavrin_result/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin_result {
namespace {

TEST(Result, ValueAndErrorOfTheSameTypeStayApart) {
    const Result<std::string> ok = std::string("value");
    // The `const char*` overload wraps the literal in `Failure<std::string>`, so it lands on the
    // error side even though the value type is also `std::string`.
    const Result<std::string> failed = failure("message");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok.value(), "value");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "message");
    EXPECT_EQ(failed.value_or("fallback"), "fallback");
}

TEST(Result, VoidResultCarriesOnlyAnError) {
    const Status ok;
    const Status failed = failure(std::string("broken"));
    EXPECT_TRUE(ok);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "broken");
}

TEST(Result, HoldsMoveOnlyValues) {
    Result<std::unique_ptr<int>> held = std::make_unique<int>(7);
    ASSERT_TRUE(held);
    const std::unique_ptr<int> taken = std::move(held).value();
    EXPECT_EQ(*taken, 7);
}

struct Coded {
    int status = 0;
    std::string message;
};

Result<int, Coded> parse_digit(char c) {
    if (c < '0' || c > '9') return failure(Coded{400, "not a digit"});
    // The plain `int` converts through the value constructor. `'7'` becomes 7.
    return c - '0';
}

Result<void, Coded> check_even(int n) {
    if (n % 2 != 0) return failure(Coded{422, "odd"});
    return {};
}

// The propagation macro returns the first failure and otherwise yields the value, for results
// with and without one.
Result<int, Coded> doubled_even_digit(char c) {
    // On failure the macro returns the `Coded` error from this function, so `check_even` is never
    // reached.
    const int digit = TAVRIN_TRY(parse_digit(c));
    TAVRIN_TRY(check_even(digit));
    return digit * 2;
}

TEST(Result, TryPropagatesTheFirstFailure) {
    struct Case {
        char input;
        int status;  // 0: success
        int value;
    };
    // With '4' both steps pass and give 8. With 'x', `parse_digit` stops at 400. With '3', the
    // parse succeeds but `check_even` stops at 422, which shows the second step's error is the one
    // returned.
    const Case cases[] = {{'4', 0, 8}, {'x', 400, 0}, {'3', 422, 0}};
    for (const Case& c : cases) {
        const auto got = doubled_even_digit(c.input);
        if (c.status == 0) {
            ASSERT_TRUE(got) << c.input;
            EXPECT_EQ(*got, c.value);
        } else {
            ASSERT_FALSE(got) << c.input;
            EXPECT_EQ(got.error().status, c.status);
        }
    }
}

}  // namespace
}  // namespace tavrin_result
