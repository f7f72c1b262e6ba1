#pragma once
// Small pixel fixtures drawn as character grids: each character is one pixel,
// looked up in a legend ("..#" with '#' -> 3 is the row 0 0 3).
#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/colour_tables.h"

namespace velmora {

// Colours print as (r,g,b) in test failures.
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}

}  // namespace velmora

namespace velmora::testing {

template <typename T>
std::vector<std::vector<T>> FromGrid(const std::vector<std::string>& rows,
                                     const std::map<char, T>& legend) {
  std::vector<std::vector<T>> out;
  for (const std::string& row : rows) {
    std::vector<T>& line = out.emplace_back();
    for (char c : row) {
      const auto it = legend.find(c);
      if (it == legend.end()) throw std::invalid_argument(std::string("no legend for ") + c);
      line.push_back(it->second);
    }
  }
  return out;
}

}  // namespace velmora::testing
