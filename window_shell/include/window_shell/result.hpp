#pragma once

// The window shell reports failures through the tree's one result type; these names let its code
// and its callers write Result, failure and Status without the namespace. A failure's error is
// one message in the shell's (or the system's) words.

#include "tavrin_result/result.hpp"

namespace window_shell {

using tavrin_result::failure;
using tavrin_result::Failure;
using tavrin_result::Result;
using tavrin_result::Status;
using tavrin_result::success;

}  // namespace window_shell
