// Drawing a picture into the preview bitmap: its transparency kind, the depth
// it renders at, and the drawing itself.
#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "imaging/colour_tables.h"
#include "imaging/png_messages.h"
#include "imaging/simd.h"
#include "imaging/tpng_object.h"
#include "imaging/tpng_object_drawing.h"

#if VELMORA_X86_SIMD
#include <emmintrin.h>
#endif

namespace velmora {
namespace {

using Ink = PictureDrawing::Ink;

// The index width of a grey or palette colour row: 1, 4 or 8 bits.
int IndexBits(const Picture& p) { return p.bit_depth == 1 ? 1 : (p.bit_depth <= 4 ? 4 : 8); }

// The level a grey index stands for, through a gamma table.
std::uint8_t GreyLevel(const Picture& p, const std::array<std::uint8_t, 256>& gamma,
                       unsigned index) {
  const unsigned max_index = (1u << IndexBits(p)) - 1;
  return gamma[index * 255 / max_index];
}

unsigned Be16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (unsigned{bytes[at]} << 8) | bytes[at + 1];
}

// A tRNS sample value reduced the way the samples are stored: the high byte
// at 16 bits, the stored index otherwise; none for a value the depth cannot hold.
std::optional<unsigned> StoredSample(const Picture& p, unsigned value) {
  if (p.bit_depth == 16) return value >> 8;
  if (value >= (1u << p.bit_depth)) return std::nullopt;
  return value;
}

// The colour whose pixels keep the background under bit transparency: the
// tRNS value through the gamma table in force when the chunk was read.
std::optional<Rgb> TransparentColour(const Picture& p) {
  switch (p.colour_type) {
    case ColourType::kGrey: {
      const std::optional<unsigned> sample = StoredSample(p, Be16(p.trns, 0));
      if (!sample) return std::nullopt;
      const unsigned index = p.bit_depth == 2 ? *sample * 5 : *sample;
      const std::uint8_t level = GreyLevel(p, p.trns_gamma, index);
      return Rgb{level, level, level};
    }
    case ColourType::kRgb: {
      const auto r = StoredSample(p, Be16(p.trns, 0));
      const auto g = StoredSample(p, Be16(p.trns, 2));
      const auto b = StoredSample(p, Be16(p.trns, 4));
      if (!r || !g || !b) return std::nullopt;
      return Rgb{p.trns_gamma[*r], p.trns_gamma[*g], p.trns_gamma[*b]};
    }
    case ColourType::kPalette:
      for (std::size_t i = 0; i < p.trns.size(); ++i) {
        if (p.trns[i] == 0) {
          if (i < p.palette.size()) return p.palette[i];
          return std::nullopt;
        }
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The inks of every index a grey or palette row can hold, so that no pixel
// needs its own nearest-colour search.
std::vector<Ink> IndexInks(const Picture& p, Transparency kind, int depth) {
  const std::span<const Rgb> table = TableForDepth(depth);
  const std::optional<Rgb> transparent =
      kind == Transparency::kBit ? TransparentColour(p) : std::nullopt;
  std::vector<Ink> inks(std::size_t{1} << IndexBits(p));
  for (std::size_t i = 0; i < inks.size(); ++i) {
    Ink& ink = inks[i];
    if (p.colour_type == ColourType::kPalette) {
      if (i >= p.palette.size()) {
        ink.valid = false;
        continue;
      }
      ink.colour = p.palette[i];
      if (kind == Transparency::kPartial && i < p.trns.size()) ink.alpha = p.trns[i];
    } else {
      const std::uint8_t level = GreyLevel(p, p.gamma, static_cast<unsigned>(i));
      ink.colour = Rgb{level, level, level};
    }
    if (transparent && ink.colour == *transparent) ink.alpha = 0;
    ink.colour = Reduce(table, ink.colour);
  }
  return inks;
}

// (c x a + b x (255 - a) + 255) div 256.
inline std::uint8_t Blend(std::uint8_t c, std::uint8_t b, unsigned a) {
  return static_cast<std::uint8_t>((c * a + b * (255 - a) + 255) >> 8);
}

inline void Paint(std::uint8_t* px, Rgb c, unsigned a) {
  if (a == 255) {
    px[0] = c.b;
    px[1] = c.g;
    px[2] = c.r;
  } else if (a != 0) {
    px[0] = Blend(c.b, px[0], a);
    px[1] = Blend(c.g, px[1], a);
    px[2] = Blend(c.r, px[2], a);
  }
}

// The rows one call draws, first to end (exclusive).
struct Rows {
  std::int32_t first, end;
};

// Where rows are drawn: B, G, R rows `stride` bytes apart from row 0.
struct OutRows {
  std::uint8_t* pixels;
  std::size_t stride;
  std::uint8_t* Row(std::int32_t y) const { return pixels + stride * static_cast<std::size_t>(y); }
};

// Pictures of at least this many pixels are drawn in two bands at once, the
// lower one on a second thread: each band writes its own rows of the bitmap,
// and most of the time of a large preview is its fresh memory's first
// touches and the blending, which both halve.
constexpr std::int64_t kLeastPixelsForBands = std::int64_t{1} << 21;

template <typename Draw>
void DrawInBands(const Picture& p, Draw draw) {
  const std::int64_t pixels = std::int64_t{p.width} * p.height;
  if (pixels < kLeastPixelsForBands || p.height < 2 || std::thread::hardware_concurrency() < 2) {
    draw(Rows{0, p.height});
    return;
  }
  const std::int32_t middle = p.height / 2;
  std::future<void> lower;
  try {
    lower = std::async(std::launch::async, [&] { draw(Rows{middle, p.height}); });
  } catch (const std::system_error&) {
    // No thread to be had: one band does it all.
    draw(Rows{0, p.height});
    return;
  }
  // A failure in either band is the picture's; the second waits for its
  // thread before it is reported.
  std::exception_ptr upper_failure;
  try {
    draw(Rows{0, middle});
  } catch (...) {
    upper_failure = std::current_exception();
  }
  lower.wait();
  if (upper_failure) std::rethrow_exception(upper_failure);
  lower.get();
}

// The index width is a template argument so that the unpacking compiles to
// shifts and masks, and to a plain byte read at 8 bits.
template <int kBits>
void DrawIndexedAt(const Picture& p, const std::vector<Ink>& inks, OutRows bitmap, Rows rows) {
  constexpr unsigned kMask = (1u << kBits) - 1;
  constexpr int kPerByte = 8 / kBits;
  for (std::int32_t y = rows.first; y < rows.end; ++y) {
    const std::uint8_t* row = p.colour.data() + p.colour_stride * y;
    std::uint8_t* out = bitmap.Row(y);
    for (std::int32_t x = 0; x < p.width; ++x, out += 3) {
      const int shift = 8 - kBits * (1 + x % kPerByte);
      const unsigned index = (row[x / kPerByte] >> shift) & kMask;
      const Ink& ink = inks[index];
      if (!ink.valid) throw Failure(png_messages::kNoSuchPaletteEntry);
      Paint(out, ink.colour, ink.alpha);
    }
  }
}

void DrawIndexed(const Picture& p, const std::vector<Ink>& inks, OutRows bitmap, Rows rows) {
  switch (IndexBits(p)) {
    case 1:
      return DrawIndexedAt<1>(p, inks, bitmap, rows);
    case 4:
      return DrawIndexedAt<4>(p, inks, bitmap, rows);
    default:
      return DrawIndexedAt<8>(p, inks, bitmap, rows);
  }
}

// Throws where DrawIndexedAt would, without drawing: for pictures some of
// whose indices name no palette entry.
template <int kBits>
void CheckIndicesAt(const Picture& p, const std::vector<Ink>& inks) {
  constexpr unsigned kMask = (1u << kBits) - 1;
  constexpr int kPerByte = 8 / kBits;
  for (std::int32_t y = 0; y < p.height; ++y) {
    const std::uint8_t* row = p.colour.data() + p.colour_stride * y;
    for (std::int32_t x = 0; x < p.width; ++x) {
      const int shift = 8 - kBits * (1 + x % kPerByte);
      if (!inks[(row[x / kPerByte] >> shift) & kMask].valid) {
        throw Failure(png_messages::kNoSuchPaletteEntry);
      }
    }
  }
}

void DrawRgb(const Picture& p, const std::optional<Rgb>& transparent, OutRows bitmap, Rows rows) {
  const std::size_t bytes = static_cast<std::size_t>(p.width) * 3;
  for (std::int32_t y = rows.first; y < rows.end; ++y) {
    const std::uint8_t* in = p.colour.data() + p.colour_stride * y;
    std::uint8_t* out = bitmap.Row(y);
    if (!transparent) {
      std::copy(in, in + bytes, out);
      continue;
    }
    for (std::size_t i = 0; i < bytes; i += 3) {
      if (in[i] == transparent->b && in[i + 1] == transparent->g && in[i + 2] == transparent->r) {
        continue;
      }
      out[i] = in[i];
      out[i + 1] = in[i + 1];
      out[i + 2] = in[i + 2];
    }
  }
}

// Eight alpha bytes at once, to tell runs of opaque or clear pixels.
inline std::uint64_t EightAlphas(const std::uint8_t* alpha) {
  std::uint64_t eight;
  std::memcpy(&eight, alpha, sizeof eight);
  return eight;
}

// Eight pixels of a mixed group blended onto the bitmap's, byte by byte.
// Blend gives the colour itself at alpha 255 and the background at alpha 0,
// so one formula serves every pixel of the group.
#if VELMORA_X86_SIMD
inline __m128i BlendBytes(__m128i c, __m128i b, __m128i a) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  auto half = [&](__m128i c16, __m128i b16, __m128i a16) {
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(c16, a16), _mm_mullo_epi16(b16, _mm_sub_epi16(full, a16)));
    return _mm_srli_epi16(_mm_add_epi16(sum, full), 8);
  };
  const __m128i lo =
      half(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(a, zero));
  const __m128i hi =
      half(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(a, zero));
  return _mm_packus_epi16(lo, hi);
}

inline void BlendEight(const std::uint8_t* in, const std::uint8_t* alpha, std::uint8_t* out) {
  alignas(16) std::uint8_t spread[32] = {};  // each alpha under its pixel's three bytes
  for (int k = 0; k < 8; ++k) spread[3 * k] = spread[3 * k + 1] = spread[3 * k + 2] = alpha[k];
  const __m128i first = BlendBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(out)),
                                   _mm_load_si128(reinterpret_cast<const __m128i*>(spread)));
  const __m128i rest = BlendBytes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 16)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + 16)),
                                  _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 16)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), rest);
}
#else
inline void BlendEight(const std::uint8_t* in, const std::uint8_t* alpha, std::uint8_t* out) {
  for (int k = 0; k < 8; ++k) {
    Paint(out + 3 * k, Rgb{in[3 * k + 2], in[3 * k + 1], in[3 * k]}, alpha[k]);
  }
}
#endif

// One row of an RGB sheet with alpha. The colour row holds B, G, R as the
// bitmap does, so eight opaque pixels are one 24-byte copy and eight clear
// ones are skipped; sprites are mostly such runs, and only the pixels of a
// mixed group take the blend.
void DrawRgbAlphaRow(const std::uint8_t* in, const std::uint8_t* alpha, std::int32_t width,
                     std::uint8_t* out) {
  constexpr std::uint64_t kOpaque = ~std::uint64_t{0};
  std::int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const std::uint64_t eight = EightAlphas(alpha + x);
    if (eight == 0) continue;
    if (eight == kOpaque) {
      std::memcpy(out + 3 * x, in + 3 * x, 24);
      continue;
    }
    BlendEight(in + 3 * x, alpha + x, out + 3 * x);
  }
  for (; x < width; ++x) {
    Paint(out + 3 * x, Rgb{in[3 * x + 2], in[3 * x + 1], in[3 * x]}, alpha[x]);
  }
}

void DrawGreyAlphaRow(const std::uint8_t* in, const std::uint8_t* alpha, std::int32_t width,
                      std::uint8_t* out) {
  for (std::int32_t x = 0; x < width; ++x) Paint(out + 3 * x, Rgb{in[x], in[x], in[x]}, alpha[x]);
}

void DrawWithAlpha(const Picture& p, OutRows bitmap, Rows rows) {
  const bool grey = p.colour_type == ColourType::kGreyAlpha;
  for (std::int32_t y = rows.first; y < rows.end; ++y) {
    const std::uint8_t* in = p.colour.data() + p.colour_stride * y;
    const std::uint8_t* alpha = p.alpha.data() + static_cast<std::size_t>(p.width) * y;
    std::uint8_t* out = bitmap.Row(y);
    if (grey) {
      DrawGreyAlphaRow(in, alpha, p.width, out);
    } else {
      DrawRgbAlphaRow(in, alpha, p.width, out);
    }
  }
}

}  // namespace

Transparency TPNGObject::TransparencyKind() const {
  const Picture& p = picture_;
  switch (p.colour_type) {
    case ColourType::kGreyAlpha:
    case ColourType::kRgbAlpha:
      return Transparency::kPartial;
    case ColourType::kGrey:
      // A tRNS too short to hold a sample counts as none.
      return p.has_trns && p.trns.size() >= 2 ? Transparency::kBit : Transparency::kNone;
    case ColourType::kRgb:
      return p.has_trns && p.trns.size() >= 6 ? Transparency::kBit : Transparency::kNone;
    case ColourType::kPalette: {
      if (!p.has_trns) return Transparency::kNone;
      int below = 0;
      std::uint8_t only = 255;
      for (std::uint8_t a : p.trns) {
        if (a < 255) {
          ++below;
          only = a;
        }
      }
      // Only a single fully transparent entry makes a colour key; any other
      // mix of alphas, a single half-transparent entry included, is blended.
      return below == 1 && only == 0 ? Transparency::kBit : Transparency::kPartial;
    }
  }
  return Transparency::kNone;
}

int TPNGObject::RenderDepth() const {
  if (TransparencyKind() == Transparency::kPartial) return 24;
  switch (picture_.bit_depth) {
    case 1:
      return 1;
    case 2:
    case 4:
      return 4;
    default:
      return picture_.colour_type == ColourType::kPalette ? 8 : 24;
  }
}

void TPNGObject::CopyToBitmap(Bitmap& bitmap) const { DrawAtDepth(bitmap, RenderDepth()); }

void TPNGObject::CopyToBitmapExactly(Bitmap& bitmap) const { DrawAtDepth(bitmap, 24); }

void TPNGObject::DrawAtDepth(Bitmap& bitmap, int depth) const {
  const PictureDrawing drawing(*this, depth);
  bitmap.SetDepth(depth);
  bitmap.SetSize(picture_.width, picture_.height);
  if (picture_.width <= 0 || picture_.height <= 0) return;
  std::uint8_t* pixels = bitmap.Row(0);
  const std::size_t stride = bitmap.Stride();
  DrawInBands(picture_, [&](Rows rows) { drawing.Draw(pixels, stride, rows.first, rows.end); });
}

PictureDrawing::PictureDrawing(const TPNGObject& image, int depth) : picture_(image.Data()) {
  if (!picture_.has_header) throw Failure(png_messages::kNoValidHeader);
  const Transparency kind = image.TransparencyKind();
  switch (picture_.colour_type) {
    case ColourType::kGrey:
    case ColourType::kPalette:
      inks_ = IndexInks(picture_, kind, depth);
      break;
    case ColourType::kRgb:
      if (kind == Transparency::kBit) transparent_ = TransparentColour(picture_);
      break;
    default:
      break;
  }
}

void PictureDrawing::Draw(std::uint8_t* pixels, std::size_t stride, std::int32_t first,
                          std::int32_t end) const {
  const Picture& p = picture_;
  const OutRows out{pixels, stride};
  const Rows rows{first, end};
  switch (p.colour_type) {
    case ColourType::kGrey:
    case ColourType::kPalette:
      return DrawIndexed(p, inks_, out, rows);
    case ColourType::kRgb:
      return DrawRgb(p, transparent_, out, rows);
    case ColourType::kGreyAlpha:
    case ColourType::kRgbAlpha:
      return DrawWithAlpha(p, out, rows);
  }
}

void PictureDrawing::CheckIndices() const {
  const Picture& p = picture_;
  if (inks_.empty() || p.width <= 0) return;
  bool all_valid = true;
  for (const Ink& ink : inks_) all_valid = all_valid && ink.valid;
  if (all_valid) return;
  switch (IndexBits(p)) {
    case 1:
      return CheckIndicesAt<1>(p, inks_);
    case 4:
      return CheckIndicesAt<4>(p, inks_);
    default:
      return CheckIndicesAt<8>(p, inks_);
  }
}

}  // namespace velmora
