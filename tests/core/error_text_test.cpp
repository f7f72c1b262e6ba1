/*
 * Checks by table that a full stop is added to text ending in a letter, a digit or a wide
 * character and to no other ending listed, and that the text shown for an exception follows the
 * same rule.
 */
#include "core/error_text.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "base/failure.h"

namespace velmora {
namespace {

TEST(ApplyFullStopRule, AddsAFullStopAfterALetterDigitOrWideCharacter) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"wrong parameter", "wrong parameter."},
      {"code 12", "code 12."},
      {"a/b", "a/b."},
      {"ストリームへの書き込みエラー", "ストリームへの書き込みエラー."},
      {"caf\xc3\xa9", "caf\xc3\xa9."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(see above)", "(see above)"},
      {"ends in a space ", "ends in a space "},
      {"\"quoted\"", "\"quoted\""},
      {"minus -", "minus -"},
      {"tab\t", "tab\t"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyFullStopRule(c.text), c.shown) << c.text;
  }
}

// The window's error box and velmora-export's first line show the same text.
TEST(ErrorBoxText, EachKindOfFailureGivesItsTextWithTheFullStopRule) {
  EXPECT_EQ(ErrorBoxText(Failure("Bad header")), "Bad header.");
  EXPECT_EQ(ErrorBoxText(Failure("Done!")), "Done!");
  EXPECT_EQ(ErrorBoxText(Failure("")), "");
  // The text for bad_alloc is chosen by the exception's type, not taken from what(); it ends in a
  // wide character, so it gains the stop.
  EXPECT_EQ(ErrorBoxText(std::bad_alloc()), "メモリが足りません.");
  EXPECT_EQ(ErrorBoxText(std::runtime_error("std text")), "std text.");
}

}  // namespace
}  // namespace velmora
