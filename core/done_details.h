#pragma once
// What an export that ends in "Done." did that the user may not expect, one
// line each below "Done.": in the window's box and on velmora-export's
// standard error. A new kind of detail is one more field and one more line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct DoneFacts {
  // Editor lines (from 0) that the export skipped: their rows stay empty.
  std::vector<std::size_t> skipped_lines;
  // Sheet pixels right of the last cell column and below the last whole row.
  std::int64_t right_band = 0;
  std::int64_t bottom_band = 0;
  // The key-colour path took its colours from a preview copy reduced to this
  // many bits a pixel (1, 4 or 8); 0 when the colours are exact.
  int reduced_depth = 0;
  bool palette_sheet = false;  // the reduced sheet is a palette sheet (else grey)
  // Atlas files in the folder that this export did not write: older ones.
  std::vector<std::string> stale_atlas_files;
};

// The lines, in a fixed order; none when nothing needs telling.
std::vector<std::string> DoneDetails(const DoneFacts& facts);

// "3", "3 and 5", "3, 5 and 9", numbers from 1; after eight, "and N more".
std::string NumberList(const std::vector<std::size_t>& indices);

}  // namespace velmora
