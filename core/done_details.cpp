/*
 * Turns the facts of a finished export into sentences, with a helper for each kind of detail.
 * DoneDetails decides which facts apply and fixes the order: skipped lines, pixels outside the
 * cells, reduced colours, then a line for each stale atlas file. The helpers don't test their
 * input again, so a new one needs its condition there.
 */
#include "core/done_details.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr std::size_t kListedNumbers = 8;

std::string Plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string SkippedLinesDetail(const std::vector<std::size_t>& lines) {
  const bool one = lines.size() == 1;
  // The same numbers name lines and rows, because a skipped line still takes up its own row in
  // dance.png.
  const std::string numbers = NumberList(lines);
  return std::string(one ? "line " : "lines ") + numbers + (one ? " was" : " were") +
         " skipped: " + (one ? "row " : "rows ") + numbers + " of dance.png " +
         (one ? "is" : "are") + " empty, and dance.txt lists the names of the other lines only";
}

std::string OutsideCellsDetail(std::int64_t right, std::int64_t bottom) {
  std::string where;
  if (right > 0) where = Plural(right, "pixel column", "pixel columns") + " at the right";
  // Joins the two parts only when both exist: 3 and 1 give "3 pixel columns at the right and 1
  // pixel row at the bottom".
  if (right > 0 && bottom > 0) where += " and ";
  if (bottom > 0) where += Plural(bottom, "pixel row", "pixel rows") + " at the bottom";
  return "pixels outside every cell are in no frame: " + where + " of the sheet";
}

std::string ReducedColoursDetail(int depth, bool palette) {
  const char* table = depth == 1   ? "black and white"
                      : depth == 4 ? "the 16 standard colours"
                                   : "the 256 halftone colours";
  return std::string("colours were reduced to ") + table + ": the " +
         (palette ? "palette" : "grey") +
         " sheet has no alpha channel, so its frames come from the preview copy";
}

std::string StaleAtlasDetail(const std::string& name) {
  return "an older " + name + " in the folder was not renewed and no longer matches dance.png";
}

}  // namespace

std::string NumberList(const std::vector<std::size_t>& indices) {
  const std::size_t listed = std::min(indices.size(), kListedNumbers);
  std::string text;
  for (std::size_t i = 0; i < listed; ++i) {
    // The "and" goes before the last number only when the list is complete; a list cut short gets
    // its "and" from the count of the rest. Nine indices from 0 to 8 give "1, 2, 3, 4, 5, 6, 7, 8
    // and 1 more".
    if (i > 0) text += (i + 1 == listed && listed == indices.size()) ? " and " : ", ";
    text += std::to_string(indices[i] + 1);
  }
  if (listed < indices.size()) text += " and " + std::to_string(indices.size() - listed) + " more";
  return text;
}

std::vector<std::string> DoneDetails(const DoneFacts& facts) {
  std::vector<std::string> lines;
  if (!facts.skipped_lines.empty()) lines.push_back(SkippedLinesDetail(facts.skipped_lines));
  if (facts.right_band > 0 || facts.bottom_band > 0) {
    lines.push_back(OutsideCellsDetail(facts.right_band, facts.bottom_band));
  }
  if (facts.reduced_depth > 0) {
    lines.push_back(ReducedColoursDetail(facts.reduced_depth, facts.palette_sheet));
  }
  for (const std::string& name : facts.stale_atlas_files) lines.push_back(StaleAtlasDetail(name));
  return lines;
}

}  // namespace velmora
