/*
 * Checks that required_int64 takes only JSON integers that fit in int64.
 */
#include <gtest/gtest.h>

#include "window_shell/shell.hpp"

namespace {
using window_shell::CommandArgs;
using window_shell::json;

TEST(CommandArgs, Int64AcceptsOnlyWholeNumbersThatFit) {
    struct Row {
        json value;
        bool accepted;
    };
    // 18446744073709551615 is 2^64−1, above the int64 maximum of 2^63−1, so it is refused; a
    // float, a numeric string and a boolean are refused too.
    const Row rows[] = {
        {json(1700000000000LL), true},
        {json(-5), true},
        {json(1.5), false},
        {json("1700000000000"), false},
        {json(18446744073709551615ULL), false},
        {json(true), false},
    };
    for (const auto& r : rows) {
        const CommandArgs args("write_session_credential", json{{"expiresAt", r.value}});
        EXPECT_EQ(args.required_int64("expiresAt").has_value(), r.accepted) << r.value.dump();
    }
}
}  // namespace
