#include "core/error_text.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace velmora
