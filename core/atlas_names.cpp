#include "core/atlas_names.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace velmora {

std::string ValidUtf8(const std::string& bytes) {
  // The JSON library's own replacement rule, so the atlas files agree with
  // what it would write for these bytes.
  const std::string quoted =
      nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

std::vector<std::string> AtlasNames(const std::vector<std::string>& line_names) {
  std::vector<std::string> names;
  names.reserve(line_names.size());
  for (const std::string& name : line_names) names.push_back(ValidUtf8(name));

  // Every name a line holds is kept by its first line; a later line never
  // takes a suffixed name that some line holds as its own.
  const std::set<std::string> own(names.begin(), names.end());
  std::set<std::string> taken;
  std::map<std::string, int> next_suffix;
  for (std::string& name : names) {
    if (taken.insert(name).second) continue;
    int& suffix = next_suffix.try_emplace(name, 2).first->second;
    std::string unique;
    do {
      unique = name + "~" + std::to_string(suffix++);
    } while (own.count(unique) != 0 || taken.count(unique) != 0);
    taken.insert(unique);
    name = std::move(unique);
  }
  return names;
}

std::string FrameName(const std::string& name, int slot) {
  return name + "/" + std::to_string(slot);
}

}  // namespace velmora
