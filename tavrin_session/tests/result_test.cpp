/*
 * Tests Result and Status. A Result<std::string> made from failure() keeps its error apart from a
 * string value, and value_or gives the fallback on failure. A default Status is true, and a Status
 * built from failure() is false and carries the message.
 */
#include "tavrin_session/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin_session {
namespace {

TEST(Result, ValueAndErrorOfTheSameTypeStayApart) {
    const Result<std::string> ok = std::string("value");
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

}  // namespace
}  // namespace tavrin_session
