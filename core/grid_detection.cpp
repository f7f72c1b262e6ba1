#include "core/grid_detection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t At(std::int64_t i) { return static_cast<std::size_t>(i); }

std::int64_t PositiveMod(std::int64_t a, std::int64_t p) {
  const std::int64_t m = a % p;
  return m < 0 ? m + p : m;
}

// What one pitch is tried against: the projection, counts of occupied
// places before each place, and the content's first and last place.
struct Content {
  const AxisProjection& projection;
  std::vector<std::int64_t> prefix;  // occupied places before i
  std::int64_t extent = 0;
  std::int64_t first = 0;
  std::int64_t last = 0;

  bool AnyIn(std::int64_t from, std::int64_t to) const {
    to = std::min(to, extent);
    return from < to && prefix[At(to)] > prefix[At(from)];
  }
};

// A grid, how many of its cells (from the first) reach the content, and the
// share of its pitch that the content of all cells covers together (the
// tightest cell before it grows to fit the export's cell size): at the
// sprites' own pitch they stand at the same place in every cell, and at a
// pitch near it they drift and cover more.
struct Candidate {
  AxisGrid grid;
  std::int64_t touches = 0;  // cells touched across its boundaries
  std::int64_t content_cells = 0;
  std::int64_t tight_cell = 0;
  std::int64_t pitch = 1;
};

// A grid whose cells start at residue `start` of pitch p, with `gap` empty
// places before the next one, fitted to the content and the extent; nothing
// when it leaves a cell without content between two with content, or the
// export's cell size cannot give it.
std::optional<Candidate> FitGrid(const Content& content, std::int64_t p, std::int64_t start,
                                 std::int64_t gap) {
  const std::int64_t cell = p - gap;
  const std::int64_t offset = content.first - PositiveMod(content.first - start, p);
  // The first content's cell would begin before the sheet: it would be cut.
  if (offset < 0) return std::nullopt;
  const std::int64_t content_cells = (content.last - offset) / p + 1;
  if (content_cells < 2) return std::nullopt;
  for (std::int64_t c = 0; c < content_cells; ++c) {
    if (!content.AnyIn(offset + c * p, offset + c * p + cell)) return std::nullopt;
  }
  // The export's cell side (extent − offset − (n − 1) · gap) div n must give
  // back a cell of at least `cell`: what is left after the last cell must be
  // below n places. Cells grow into the gap, or more cells follow.
  const std::int64_t extent = content.extent;
  for (std::int64_t n = content_cells; offset + (n - 1) * p + cell <= extent; ++n) {
    const std::int64_t least_gap = std::max<std::int64_t>(0, n * p + offset - extent);
    const std::int64_t most_gap = std::min(gap, n * p + offset - extent + n - 1);
    if (least_gap <= most_gap) {
      const std::vector<std::int64_t>& touches = content.projection.touches;
      std::int64_t touched = 0;
      for (std::int64_t c = 1; c < n && !touches.empty(); ++c) {
        const std::int64_t line = offset + c * p;
        if (line < extent) touched += touches[At(line)];
      }
      return Candidate{AxisGrid{n, offset, most_gap, p - most_gap}, touched, content_cells, cell,
                       p};
    }
  }
  return std::nullopt;
}

// Whether `a` is the better reading: fewer cells touched across its
// boundaries, then more cells that hold content, then
// fewer empty cells after them, then content that keeps its place in the
// cells more closely, then a grid that spans the extent more closely, then
// a smaller offset.
bool Better(const Candidate& a, const Candidate& b, std::int64_t extent) {
  if (a.touches != b.touches) return a.touches < b.touches;
  if (a.content_cells != b.content_cells) return a.content_cells > b.content_cells;
  if (a.grid.count != b.grid.count) return a.grid.count < b.grid.count;
  const std::int64_t a_share = a.tight_cell * b.pitch, b_share = b.tight_cell * a.pitch;
  if (a_share != b_share) return a_share < b_share;
  const auto span = [&](const AxisGrid& g) {
    return std::llabs(extent - g.count * (g.cell + g.gap));
  };
  if (span(a.grid) != span(b.grid)) return span(a.grid) < span(b.grid);
  return a.grid.offset < b.grid.offset;
}

// The best grid of pitch p, or nothing.
std::optional<Candidate> TryPitch(const Content& content, std::int64_t p, Bytes& covered,
                                  Bytes& crossed) {
  covered.assign(At(p), 0);
  crossed.assign(At(p), 0);
  const Bytes& occupied = content.projection.occupied;
  const Bytes& cross = content.projection.crossed;
  for (std::int64_t x = content.first, k = content.first % p; x <= content.last; ++x) {
    covered[At(k)] |= occupied[At(x)];
    crossed[At(k)] |= cross[At(x)];
    if (++k == p) k = 0;
  }
  // The longest cyclic run of residues where nothing is visible: the gap,
  // after which a cell starts.
  const std::int64_t anchor = content.first % p;  // holds something
  std::int64_t gap = 0, start = 0, run = 0;
  for (std::int64_t i = 1; i <= p; ++i) {
    const std::int64_t k = (anchor + i) % p;
    if (covered[At(k)] == 0) {
      ++run;
      continue;
    }
    if (run > gap) {
      gap = run;
      start = k;
    }
    run = 0;
  }
  if (gap > 0) return FitGrid(content, p, start, gap);
  // Cells touch: a boundary may lie on any line that no sprite crosses.
  std::optional<Candidate> best;
  for (std::int64_t k = 0; k < p; ++k) {
    if (crossed[At(k)] != 0) continue;
    const std::optional<Candidate> grid = FitGrid(content, p, k, 0);
    if (grid && (!best || Better(*grid, *best, content.extent))) best = grid;
  }
  return best;
}

}  // namespace

AxisProjection ProjectionOfLine(const std::vector<std::uint8_t>& occupied) {
  AxisProjection projection;
  projection.occupied = occupied;
  projection.crossed.assign(occupied.size(), 0);
  for (std::size_t x = 1; x < occupied.size(); ++x) {
    projection.crossed[x] = (occupied[x - 1] != 0 && occupied[x] != 0) ? 1 : 0;
  }
  return projection;
}

std::optional<AxisGrid> DetectAxis(const AxisProjection& projection) {
  const Bytes& occupied = projection.occupied;
  Content content{projection, std::vector<std::int64_t>(occupied.size() + 1, 0),
                  static_cast<std::int64_t>(occupied.size())};
  std::int64_t first = -1;
  for (std::size_t x = 0; x < occupied.size(); ++x) {
    const bool seen = occupied[x] != 0;
    content.prefix[x + 1] = content.prefix[x] + (seen ? 1 : 0);
    if (seen) {
      if (first < 0) first = static_cast<std::int64_t>(x);
      content.last = static_cast<std::int64_t>(x);
    }
  }
  if (first < 0) return std::nullopt;
  content.first = first;
  // A cell holds every chain of places joined across crossed lines whole,
  // so the pitch is at least the longest chain.
  std::int64_t longest = 1;
  for (std::int64_t x = first + 1, chain = 1; x <= content.last; ++x) {
    chain = projection.crossed[At(x)] != 0 ? chain + 1 : 1;
    longest = std::max(longest, chain);
  }
  const std::int64_t span = content.last - first + 1;
  std::optional<Candidate> best;
  Bytes covered, crossed;
  for (std::int64_t p = longest; p < span; ++p) {
    // n cells of pitch p need (n − 1) · p places before the last one: from
    // here on no pitch puts the content in as many cells as the best.
    // (Where touched lines may be boundaries, fewer touches win first: every
    // pitch is tried.)
    if (best && projection.touches.empty() && (content.extent - 1) / p + 1 < best->content_cells) {
      break;
    }
    const std::optional<Candidate> grid = TryPitch(content, p, covered, crossed);
    if (grid && (!best || Better(*grid, *best, content.extent))) best = grid;
  }
  if (best) return best->grid;
  return AxisGrid{1, 0, 0, content.extent};
}

namespace {

// Eight places at once: bytes of 0 or 1 in a 64-bit word.
std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
// 1 in each byte that is not 0, 0 in the others.
std::uint64_t NonZeroBytes(std::uint64_t v) { return ((((v & kLow7) + kLow7) | v) >> 7) & kOnes; }

// Visibility of one sheet row, 1 or 0 per pixel.
class VisibleRows {
 public:
  explicit VisibleRows(const BasePatternSheet& sheet)
      : sheet_(sheet),
        alpha_(sheet.IsAlphaSheet()),
        key_(alpha_ ? Rgb{} : sheet.KeyColour()),
        width_(static_cast<std::size_t>(sheet.Width())) {}

  void Read(std::int32_t y, std::uint8_t* out) const {
    if (alpha_) {
      const std::uint8_t* a = sheet_.Image().AlphaRow(y);
      std::size_t x = 0;
      for (; x + 8 <= width_; x += 8) Store8(out + x, NonZeroBytes(Load8(a + x)));
      for (; x < width_; ++x) out[x] = a[x] != 0;
      return;
    }
    const std::uint8_t* bgr = sheet_.PreviewRow(y);
    for (std::size_t x = 0; x < width_; ++x) {
      out[x] = (bgr[3 * x] != key_.b) | (bgr[3 * x + 1] != key_.g) | (bgr[3 * x + 2] != key_.r);
    }
  }

 private:
  const BasePatternSheet& sheet_;
  bool alpha_;
  Rgb key_;
  std::size_t width_;
};

// Two rows of visibility, padded by one place on each side so that a
// pixel's neighbours left and right can always be read.
struct RowPair {
  explicit RowPair(std::size_t width) : previous(width + 2, 0), current(width + 2, 0) {}
  std::uint8_t* Current() { return current.data() + 1; }
  const std::uint8_t* Previous() const { return previous.data() + 1; }
  void Advance() { std::swap(previous, current); }
  Bytes previous, current;
};

// Whether a visible pixel of this row touches one of the row above across
// the line between them (straight or diagonally), between columns from and to.
std::uint8_t TouchAbove(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t from,
                        std::size_t to) {
  std::uint8_t across = 0;
  for (std::size_t x = from; x < to; ++x) across |= prev[x] & (cur[x - 1] | cur[x] | cur[x + 1]);
  return across;
}

// Whether pixels touch across the line before column x, in this row or
// diagonally with the row above.
std::uint8_t TouchBefore(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t x) {
  return (cur[x - 1] & cur[x]) | (prev[x - 1] & cur[x]) | (cur[x - 1] & prev[x]);
}

// The lines of one direction crossed in at least half of the cells of the
// other direction's grid: a line that only a few neighbouring sprites touch
// across is still a boundary when the other cells say so.
void CrossInMostCells(const BasePatternSheet& sheet, bool columns, const AxisGrid& other,
                      AxisProjection& projection) {
  const VisibleRows visible(sheet);
  const auto width = static_cast<std::size_t>(sheet.Width());
  const std::int32_t height = sheet.Height();
  RowPair pair(width);
  const std::int64_t pitch = other.cell + other.gap;
  std::vector<std::int64_t> cells_crossed(columns ? width : static_cast<std::size_t>(height), 0);
  Bytes in_cell(width, 0);  // columns: crossings seen in the current row of cells
  std::int64_t cell_row = -1;
  for (std::int32_t y = 0; y < height; ++y) {
    visible.Read(y, pair.Current());
    const std::uint8_t* prev = pair.Previous();
    const std::uint8_t* cur = pair.Current();
    if (columns) {
      const std::int64_t from = y - other.offset;
      const std::int64_t row = from < 0 ? -1 : from / pitch;
      const bool inside = from >= 0 && row < other.count && from % pitch < other.cell;
      if (row != cell_row) {
        for (std::size_t x = 0; x < width; ++x) cells_crossed[x] += in_cell[x];
        std::fill(in_cell.begin(), in_cell.end(), 0);
        cell_row = row;
      }
      // The line between the cell's first row and the one above it belongs
      // to neither.
      if (inside && from % pitch > 0) {
        for (std::size_t x = 1; x < width; ++x) in_cell[x] |= TouchBefore(prev, cur, x);
      }
    } else if (y > 0) {
      for (std::int64_t c = 0; c < other.count; ++c) {
        const auto from = static_cast<std::size_t>(other.offset + c * pitch);
        const auto to = std::min(width, from + static_cast<std::size_t>(other.cell));
        cells_crossed[static_cast<std::size_t>(y)] += TouchAbove(prev, cur, from, to);
      }
    }
    pair.Advance();
  }
  if (columns) {
    for (std::size_t x = 0; x < width; ++x) cells_crossed[x] += in_cell[x];
  }
  for (std::size_t i = 0; i < cells_crossed.size(); ++i) {
    projection.crossed[i] = cells_crossed[i] * 2 >= other.count ? 1 : 0;
  }
  projection.touches = std::move(cells_crossed);
}

}  // namespace

SheetProjection ProjectSheet(const BasePatternSheet& sheet) {
  const auto width = static_cast<std::size_t>(sheet.Width());
  const std::int32_t height = sheet.Height();
  SheetProjection projection;
  AxisProjection& columns = projection.columns;
  AxisProjection& rows = projection.rows;
  columns.occupied.assign(width, 0);
  columns.crossed.assign(width, 0);
  rows.occupied.assign(static_cast<std::size_t>(height), 0);
  rows.crossed.assign(static_cast<std::size_t>(height), 0);
  if (width == 0) return projection;
  const VisibleRows visible(sheet);
  RowPair pair(width);
  std::uint8_t* occ = columns.occupied.data();
  std::uint8_t* cross = columns.crossed.data();
  for (std::int32_t y = 0; y < height; ++y) {
    visible.Read(y, pair.Current());
    const std::uint8_t* prev = pair.Previous();
    const std::uint8_t* cur = pair.Current();
    // Eight columns at a time: the row's own visibility, and its touches
    // across the line above it and across the lines between its columns.
    std::uint64_t any = 0, above = 0;
    std::size_t x = 0;
    for (; x + 8 <= width; x += 8) {
      const std::uint64_t c = Load8(cur + x), p = Load8(prev + x);
      const std::uint64_t left = Load8(cur + x - 1), prev_left = Load8(prev + x - 1);
      Store8(occ + x, Load8(occ + x) | c);
      any |= c;
      above |= p & (left | c | Load8(cur + x + 1));
      Store8(cross + x, Load8(cross + x) | (left & c) | (prev_left & c) | (left & p));
    }
    for (; x < width; ++x) {
      occ[x] |= cur[x];
      any |= cur[x];
      above |= TouchAbove(prev, cur, x, x + 1);
      if (x > 0) cross[x] |= TouchBefore(prev, cur, x);
    }
    // The line before column 0 has nothing before it.
    cross[0] = 0;
    rows.occupied[static_cast<std::size_t>(y)] = any != 0 ? 1 : 0;
    rows.crossed[static_cast<std::size_t>(y)] = y > 0 && above != 0 ? 1 : 0;
    pair.Advance();
  }
  return projection;
}

std::optional<DetectedGrid> DetectGrid(const BasePatternSheet& sheet) {
  SheetProjection projection = ProjectSheet(sheet);
  std::optional<AxisGrid> across = DetectAxis(projection.columns);
  std::optional<AxisGrid> down = DetectAxis(projection.rows);
  if (!across || !down) return std::nullopt;
  // A direction that found no boundary at all, where the other found
  // several cells: neighbouring sprites may touch across a few of its
  // boundaries; the lines crossed in most cells decide.
  if (down->count == 1 && across->count > 1) {
    CrossInMostCells(sheet, false, *across, projection.rows);
    down = DetectAxis(projection.rows);
  } else if (across->count == 1 && down->count > 1) {
    CrossInMostCells(sheet, true, *down, projection.columns);
    across = DetectAxis(projection.columns);
  }
  DetectedGrid grid;
  grid.counts = {static_cast<std::int32_t>(across->count), static_cast<std::int32_t>(down->count)};
  grid.spacing = {across->offset, down->offset, across->gap, down->gap};
  grid.cell_width = across->cell;
  grid.cell_height = down->cell;
  return grid;
}

std::string GridOptionsText(const DetectedGrid& grid) {
  const CellSpacing& s = grid.spacing;
  std::string text =
      "--h " + std::to_string(grid.counts.across) + " --v " + std::to_string(grid.counts.down);
  if (s.offset_x != 0 || s.offset_y != 0) {
    text += " --offset " + std::to_string(s.offset_x) + "," + std::to_string(s.offset_y);
  }
  if (s.gap_x != 0 || s.gap_y != 0) {
    text += " --gap " + std::to_string(s.gap_x) + "," + std::to_string(s.gap_y);
  }
  return text;
}

}  // namespace velmora
