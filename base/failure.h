#pragma once
// The one kind of error the program raises: it carries the text the user is
// shown, in UTF-8, exactly as it stands.
#include <stdexcept>
#include <string>

namespace velmora {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& text) : std::runtime_error(text) {}
  const std::string Text() const { return what(); }
};

}  // namespace velmora
