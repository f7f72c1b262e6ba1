#pragma once
// The PngSuite files as rows of parameterised tests: one labelled row per
// file, so a run reports every file that fails, not only the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::testing {

// The names of the suite's .png files that `keep` accepts, sorted. Never
// throws: a missing folder gives no rows, and PngSuiteCorpus fails instead.
inline std::vector<std::string> PngSuiteNames(const std::function<bool(const std::string&)>& keep =
                                                  [](const std::string&) { return true; }) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(VELMORA_PNGSUITE_DIR, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.ends_with(".png") && keep(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The suite's corrupt files begin with "x".
inline bool IsBrokenSuiteFile(const std::string& name) { return name.starts_with("x"); }

// A row's label: the file's name without ".png".
inline std::string PngSuiteRowName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param.substr(0, info.param.size() - 4);
}

}  // namespace velmora::testing
