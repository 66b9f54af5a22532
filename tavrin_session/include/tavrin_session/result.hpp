#pragma once

// The session library reports failures through the tree's one result type; these names let its
// code and its callers write Result, failure and Status without the namespace.

#include "tavrin_result/result.hpp"

namespace tavrin_session {

using tavrin_result::failure;
using tavrin_result::Failure;
using tavrin_result::Result;
using tavrin_result::Status;

}  // namespace tavrin_session
