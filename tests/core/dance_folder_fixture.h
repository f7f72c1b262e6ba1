#pragma once
// A folder to export into and a small opaque sheet of 4 x 2 cells, shared by
// the tests of what the export folder holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/base_pattern_sheet.h"
#include "core/dance_export.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace velmora {

class DanceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 4 x 2 cells of 3 x 2 pixels, every pixel opaque grey.
    std::vector<std::vector<std::uint8_t>> rows(4, std::vector<std::uint8_t>(12 * 4, 128));
    sheet_path_ = sheet_dir_.File("sheet.png");
    testing::WriteBytes(sheet_path_, testing::MakePng(12, 4, 8, 6, rows));
    sheet_.LoadSheet(sheet_path_);
  }

  ExportInputs Inputs(const std::vector<std::string>& lines, AtlasFormat atlas) const {
    ExportInputs inputs{folder_.path(), "4", "2", lines, atlas};
    return inputs;
  }

  ExportOutcome Export(const ExportInputs& inputs) {
    return ExportDance(inputs, sheet_, [](const std::string&) {});
  }

  // Every entry of the folder with its bytes.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : testing::ListFolder(folder_.path())) {
      files[name] = testing::ReadText(folder_.File(name));
    }
    return files;
  }

  testing::TempDir sheet_dir_;
  testing::TempDir folder_;
  std::string sheet_path_;
  BasePatternSheet sheet_;
};

}  // namespace velmora
