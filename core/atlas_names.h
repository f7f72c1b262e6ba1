#pragma once
// The names an engine sees for the scenario lines: valid UTF-8, and unique.
#include <string>
#include <vector>

namespace velmora {

// The name with every byte sequence that is not valid UTF-8 replaced by
// U+FFFD. Valid text comes back unchanged.
std::string ValidUtf8(const std::string& bytes);

// One engine name per line name, in order: the name made valid UTF-8; a name
// that occurs on an earlier line gets "~2", "~3" ... on its later lines,
// skipping any that another line already uses as its own name.
std::vector<std::string> AtlasNames(const std::vector<std::string>& line_names);

// The name of frame `slot` (0 to 7) of the line named `name`: "NAME/slot".
std::string FrameName(const std::string& name, int slot);

}  // namespace velmora
