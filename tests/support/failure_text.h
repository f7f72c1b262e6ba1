#pragma once
// The text of the Failure a call throws, for comparing with the exact texts.
#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"

namespace velmora::testing {

// Fails the test, and gives "(no failure)", when the call throws none.
template <typename Call>
std::string FailureTextOf(Call&& call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.Text();
  }
  ADD_FAILURE() << "no failure was thrown";
  return "(no failure)";
}

}  // namespace velmora::testing
