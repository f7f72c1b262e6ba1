/*
 * Codes blocks of literals and matches as deflate data, each in the smallest of three forms:
 * stored, fixed codes or codes of its own. Symbols gather in symbols_ while their frequencies are
 * counted in the trees. Write then builds the trees, which also adds up the size of the block in
 * both coded forms, picks a form, replays the symbols through SendBits and starts the next block.
 * Bits left over in bits_ carry across blocks, so the blocks of a stream must be written in order
 * by one writer.
 */
#include "imaging/deflate/deflate_blocks.h"

namespace velmora::deflating {
namespace {

constexpr int kLiterals = 256;
constexpr int kLengthCodes = 29;
constexpr int kEndBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxBitLengthBits = 7;
constexpr int kRepeat3To6 = 16;                  // repeat the previous length 3 to 6 times
constexpr int kZeros3To10 = 17;                  // 3 to 10 zero lengths
constexpr int kZeros11To138 = 18;                // 11 to 138 zero lengths
constexpr std::size_t kSymbolsPerBlock = 16383;  // zlib's at memory level 8

constexpr int kExtraLengthBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDistanceBits[kDistanceCodes] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBitLengthBits[kBitLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which the bit length code lengths are sent.
constexpr std::uint8_t kBitLengthOrder[kBitLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// Deflate packs bits from the low end but reads a Huffman code from its top bit, so codes are
// stored reversed: 110 of length 3 becomes 011. The length must be at least 1.
unsigned ReverseBits(unsigned code, int len) {
  unsigned res = 0;
  do {
    res |= code & 1;
    code >>= 1;
    res <<= 1;
  } while (--len > 0);
  return res >> 1;
}

// Gives every code of the tree its bit string, from the lengths.
void GenerateCodes(TreeNode* tree, int max_code, const std::uint16_t* bl_count) {
  std::uint16_t next_code[kMaxBits + 1];
  unsigned code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    // Each length's first code follows the last one of the length before, with a zero appended.
    // One code of length 1, one of length 2 and two of length 3 give 0, 10, 110 and 111.
    // bl_count[0] must be 0, or every code shifts.
    code = (code + bl_count[bits - 1]) << 1;
    next_code[bits] = static_cast<std::uint16_t>(code);
  }
  for (int n = 0; n <= max_code; ++n) {
    const int len = tree[n].len;
    if (len == 0) continue;
    tree[n].code = static_cast<std::uint16_t>(ReverseBits(next_code[len]++, len));
  }
}

// The fixed codes and the length and distance code tables, built once.
struct Tables {
  TreeNode fixed_literals[kLiteralCodes + 2];
  TreeNode fixed_distances[kDistanceCodes];
  std::uint8_t length_code[256];  // by length less 3
  std::uint8_t distance_code[512];
  int base_length[kLengthCodes];
  int base_distance[kDistanceCodes];

  Tables() {
    int length = 0;
    int code = 0;
    for (; code < kLengthCodes - 1; ++code) {
      base_length[code] = length;
      for (int n = 0; n < (1 << kExtraLengthBits[code]); ++n) {
        length_code[length++] = static_cast<std::uint8_t>(code);
      }
    }
    // Length 258 could be code 284 with 5 extra bits; code 285 is shorter.
    length_code[length - 1] = static_cast<std::uint8_t>(code);

    int dist = 0;
    for (code = 0; code < 16; ++code) {
      base_distance[code] = dist;
      for (int n = 0; n < (1 << kExtraDistanceBits[code]); ++n) {
        distance_code[dist++] = static_cast<std::uint8_t>(code);
      }
    }
    // Codes from 16 on have at least 7 extra bits, so each covers whole groups of 128 distances
    // and one entry per group is enough. dist goes from 256 to 2 here.
    dist >>= 7;  // from here on, distances divided by 128
    for (; code < kDistanceCodes; ++code) {
      base_distance[code] = dist << 7;
      for (int n = 0; n < (1 << (kExtraDistanceBits[code] - 7)); ++n) {
        distance_code[256 + dist++] = static_cast<std::uint8_t>(code);
      }
    }

    std::uint16_t bl_count[kMaxBits + 1] = {};
    int n = 0;
    while (n <= 143) fixed_literals[n++].len = 8, ++bl_count[8];
    while (n <= 255) fixed_literals[n++].len = 9, ++bl_count[9];
    while (n <= 279) fixed_literals[n++].len = 7, ++bl_count[7];
    while (n <= 287) fixed_literals[n++].len = 8, ++bl_count[8];
    // Codes 286 and 287 do not exist but make the fixed tree canonical.
    GenerateCodes(fixed_literals, kLiteralCodes + 1, bl_count);
    for (n = 0; n < kDistanceCodes; ++n) {
      fixed_distances[n].len = 5;
      fixed_distances[n].code = static_cast<std::uint16_t>(ReverseBits(n, 5));
    }
  }

  // Takes the distance less 1, from 0 to 32767. For distance 1000 it looks up 256 + (999 >> 7) =
  // 263, which holds code 19.
  int DistanceCode(unsigned dist) const {
    return dist < 256 ? distance_code[dist] : distance_code[256 + (dist >> 7)];
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

const TreeKind& LiteralKind() {
  static const TreeKind kind{TheTables().fixed_literals, kExtraLengthBits, kLiterals + 1,
                             kLiteralCodes, kMaxBits};
  return kind;
}

const TreeKind& DistanceKind() {
  static const TreeKind kind{TheTables().fixed_distances, kExtraDistanceBits, 0, kDistanceCodes,
                             kMaxBits};
  return kind;
}

const TreeKind& BitLengthKind() {
  // With no fixed tree, building this tree leaves static_len_ alone.
  static const TreeKind kind{nullptr, kExtraBitLengthBits, 0, kBitLengthCodes, kMaxBitLengthBits};
  return kind;
}

}  // namespace

// Each descriptor points at this writer's own tree and a shared, unchanging kind. A symbol takes
// three bytes: two of distance and one of length or literal.
BlockWriter::BlockWriter()
    : literal_desc_{literal_tree_.data(), &LiteralKind()},
      distance_desc_{distance_tree_.data(), &DistanceKind()},
      bit_length_desc_{bit_length_tree_.data(), &BitLengthKind()},
      symbols_(kSymbolsPerBlock * 3) {
  StartBlock();
}

// Clears the counts and sizes but not the output or the pending bits, since the next block begins
// at the very next bit.
void BlockWriter::StartBlock() {
  for (int n = 0; n < kLiteralCodes; ++n) literal_tree_[n].freq = 0;
  for (int n = 0; n < kDistanceCodes; ++n) distance_tree_[n].freq = 0;
  for (int n = 0; n < kBitLengthCodes; ++n) bit_length_tree_[n].freq = 0;
  // The end code is sent once in every block, so it is counted up front; this also keeps the
  // literal tree's max_code at 256 or above.
  literal_tree_[kEndBlock].freq = 1;
  opt_len_ = static_len_ = 0;
  symbols_used_ = 0;
}

// Takes a distance from 1 to 32768 and a length from 3 to 258; a stored distance of 0 would read
// back as a literal. Distance 1000 with length 10 is stored as 232, 3, 7 and counts literal code
// 264 and distance code 19. On true the buffer is full, and the block must be written before
// another symbol is added.
bool BlockWriter::Match(unsigned distance, unsigned length) {
  const unsigned lc = length - 3;
  symbols_[symbols_used_++] = static_cast<std::uint8_t>(distance);
  symbols_[symbols_used_++] = static_cast<std::uint8_t>(distance >> 8);
  symbols_[symbols_used_++] = static_cast<std::uint8_t>(lc);
  const Tables& t = TheTables();
  ++literal_tree_[t.length_code[lc] + kLiterals + 1].freq;
  ++distance_tree_[t.DistanceCode(distance - 1)].freq;
  return symbols_used_ == symbols_.size();
}

namespace {

// Whether node n sorts before node m: lower frequency, then lower depth.
bool Smaller(const TreeNode* tree, int n, int m, const std::uint8_t* depth) {
  return tree[n].freq < tree[m].freq || (tree[n].freq == tree[m].freq && depth[n] <= depth[m]);
}

}  // namespace

// Sinks the node at k until neither child sorts before it. The heap starts at index 1, so the
// children of k are 2k and 2k + 1, and the least frequent node is at the top.
void BlockWriter::DownHeap(const TreeNode* tree, int k) {
  const int v = heap_[k];
  int j = k << 1;
  while (j <= heap_len_) {
    if (j < heap_len_ && Smaller(tree, heap_[j + 1], heap_[j], depth_.data())) ++j;
    if (Smaller(tree, v, heap_[j], depth_.data())) break;
    heap_[k] = heap_[j];
    k = j;
    j <<= 1;
  }
  heap_[k] = v;
}

// Walks the nodes BuildTree laid out from heap_max_ up, where a parent comes before its children,
// so one pass gives each node its parent's length plus one. Leaves also add their cost to opt_len_
// and, where there is a fixed tree, static_len_.
void BlockWriter::GenerateBitLengths(Tree& desc) {
  TreeNode* tree = desc.nodes;
  const int max_code = desc.max_code;
  const TreeNode* fixed = desc.kind->fixed_tree;
  const int* extra = desc.kind->extra_bits;
  const int base = desc.kind->extra_base;
  const int max_length = desc.kind->max_length;
  int overflow = 0;

  bl_count_.fill(0);
  tree[heap_[heap_max_]].len = 0;  // the root
  int h = heap_max_ + 1;
  for (; h < kHeapSize; ++h) {
    const int n = heap_[h];
    int bits = tree[tree[n].dad].len + 1;
    if (bits > max_length) bits = max_length, ++overflow;
    tree[n].len = static_cast<std::uint16_t>(bits);
    if (n > max_code) continue;  // an inner node
    ++bl_count_[bits];
    const int xbits = n >= base ? extra[n - base] : 0;
    const std::uint16_t f = tree[n].freq;
    opt_len_ += std::uint64_t{f} * static_cast<unsigned>(bits + xbits);
    if (fixed) static_len_ += std::uint64_t{f} * static_cast<unsigned>(fixed[n].len + xbits);
  }
  if (overflow == 0) return;

  // Too long codes: move leaves down until the counts fit, then hand the
  // lengths out again in order of frequency.
  do {
    int bits = max_length - 1;
    while (bl_count_[bits] == 0) --bits;
    // A leaf one level or more above the limit moves down and takes an overlong leaf as its
    // sibling. With a limit of 7 and a leaf at 5, length 5 loses one, 6 gains two and 7 loses one,
    // so the number of leaves stays the same.
    --bl_count_[bits];
    bl_count_[bits + 1] += 2;
    --bl_count_[max_length];
    overflow -= 2;
  } while (overflow > 0);
  for (int bits = max_length; bits != 0; --bits) {
    int n = bl_count_[bits];
    while (n != 0) {
      // h starts at the end of heap_, where the nodes merged first lie, so the rarest codes get
      // the longest lengths.
      const int m = heap_[--h];
      if (m > max_code) continue;
      if (tree[m].len != static_cast<unsigned>(bits)) {
        // When a code gets shorter the unsigned difference wraps, and the sum wraps back: from 7
        // to 6 bits at frequency 3 takes 3 off.
        opt_len_ += (static_cast<std::uint64_t>(bits) - tree[m].len) * tree[m].freq;
        tree[m].len = static_cast<std::uint16_t>(bits);
      }
      --n;
    }
  }
}

// Builds a Huffman tree from the frequencies, then the lengths and codes. heap_ serves twice: the
// live heap shrinks at the front while the merged nodes pile up from the back.
void BlockWriter::BuildTree(Tree& desc) {
  TreeNode* tree = desc.nodes;
  const TreeNode* fixed = desc.kind->fixed_tree;
  const int elems = desc.kind->elems;
  int max_code = -1;

  heap_len_ = 0;
  heap_max_ = kHeapSize;
  for (int n = 0; n < elems; ++n) {
    if (tree[n].freq != 0) {
      heap_[++heap_len_] = max_code = n;
      depth_[n] = 0;
    } else {
      tree[n].len = 0;
    }
  }
  // Deflate wants at least two codes, so one or two are added.
  while (heap_len_ < 2) {
    // With no distance used, codes 0 and 1 are added; with only code 5 used, code 0 is.
    const int node = heap_[++heap_len_] = max_code < 2 ? ++max_code : 0;
    tree[node].freq = 1;
    depth_[node] = 0;
    // GenerateBitLengths will charge one bit for the added code, which no symbol uses, so it is
    // taken off beforehand. opt_len_ may wrap below zero until then.
    --opt_len_;
    if (fixed) static_len_ -= fixed[node].len;
  }
  desc.max_code = max_code;

  for (int n = heap_len_ / 2; n >= 1; --n) DownHeap(tree, n);
  // Inner nodes are numbered from elems up, which is how a node above max_code is known not to be
  // a leaf.
  int node = elems;
  do {
    const int n = heap_[1];
    heap_[1] = heap_[heap_len_--];
    DownHeap(tree, 1);
    const int m = heap_[1];
    heap_[--heap_max_] = n;
    heap_[--heap_max_] = m;
    // The symbol buffer's limit keeps even the root's sum within 16 bits.
    tree[node].freq = static_cast<std::uint16_t>(tree[n].freq + tree[m].freq);
    depth_[node] = static_cast<std::uint8_t>((depth_[n] >= depth_[m] ? depth_[n] : depth_[m]) + 1);
    tree[n].dad = tree[m].dad = static_cast<std::uint16_t>(node);
    heap_[1] = node++;
    DownHeap(tree, 1);
  } while (heap_len_ >= 2);
  heap_[--heap_max_] = heap_[1];

  GenerateBitLengths(desc);
  GenerateCodes(tree, max_code, bl_count_.data());
}

namespace {

// zlib's run-length coding of a tree's code lengths: `code` is called for
// each stretch of `count` equal lengths with whether they go one by one
// (too few to repeat) and the length before them.
template <typename Code>
void ForEachLengthRun(const TreeNode* tree, int max_code, Code code) {
  // A new length is sent once before its repeats, so its stretch may reach 7 and needs 4 to pay;
  // after the same length the bounds are 6 and 3. Eight 5s become 5, a repeat of six, and a single
  // 5.
  int prevlen = -1;
  int nextlen = tree[0].len;
  int count = 0;
  int max_count = 7;
  int min_count = 4;
  if (nextlen == 0) max_count = 138, min_count = 3;
  for (int n = 0; n <= max_code; ++n) {
    const int curlen = nextlen;
    nextlen = tree[n + 1].len;
    if (++count < max_count && curlen == nextlen) continue;
    code(curlen, count, count < min_count, prevlen);
    count = 0;
    prevlen = curlen;
    if (nextlen == 0) {
      max_count = 138, min_count = 3;
    } else if (curlen == nextlen) {
      max_count = 6, min_count = 3;
    } else {
      max_count = 7, min_count = 4;
    }
  }
}

}  // namespace

// Counts the codes SendTree will send. Both must treat a stretch alike, or SendTree could need a
// code that was never given one.
void BlockWriter::ScanTree(TreeNode* tree, int max_code) {
  // The run loop reads one entry past max_code; a length no code can have ends the last stretch
  // there, in SendTree's later pass too.
  tree[max_code + 1].len = 0xffff;  // guard
  ForEachLengthRun(tree, max_code, [this](int len, int count, bool one_by_one, int prevlen) {
    if (one_by_one) {
      bit_length_tree_[len].freq = static_cast<std::uint16_t>(bit_length_tree_[len].freq + count);
    } else if (len != 0) {
      if (len != prevlen) ++bit_length_tree_[len].freq;
      ++bit_length_tree_[kRepeat3To6].freq;
    } else {
      ++bit_length_tree_[count <= 10 ? kZeros3To10 : kZeros11To138].freq;
    }
  });
}

void BlockWriter::SendTree(const TreeNode* tree, int max_code) {
  const TreeNode* codes = bit_length_tree_.data();
  ForEachLengthRun(tree, max_code, [this, codes](int len, int count, bool one_by_one, int prevlen) {
    if (one_by_one) {
      do SendCode(len, codes);
      while (--count != 0);
    } else if (len != 0) {
      if (len != prevlen) {
        SendCode(len, codes);
        // The length just sent was the first of the stretch, leaving 3 to 6 for the repeat's two
        // bits.
        --count;
      }
      SendCode(kRepeat3To6, codes);
      SendBits(static_cast<unsigned>(count - 3), 2);
    } else if (count <= 10) {
      SendCode(kZeros3To10, codes);
      SendBits(static_cast<unsigned>(count - 3), 3);
    } else {
      SendCode(kZeros11To138, codes);
      SendBits(static_cast<unsigned>(count - 11), 7);
    }
  });
}

// Needs both other trees built, as it counts their lengths. Returns the last rank in
// kBitLengthOrder with a code in use; trailing unused ones are not sent.
int BlockWriter::BuildBitLengthTree() {
  ScanTree(literal_tree_.data(), literal_desc_.max_code);
  ScanTree(distance_tree_.data(), distance_desc_.max_code);
  BuildTree(bit_length_desc_);
  // At least four bit length codes are sent.
  int max_blindex = kBitLengthCodes - 1;
  for (; max_blindex >= 3; --max_blindex) {
    if (bit_length_tree_[kBitLengthOrder[max_blindex]].len != 0) break;
  }
  // Adds the tree header: 3 bits for each length sent and 14 for the three counts. A last rank of
  // 14 costs 45 + 14 = 59 bits.
  opt_len_ += 3 * (static_cast<std::uint64_t>(max_blindex) + 1) + 5 + 5 + 4;
  return max_blindex;
}

void BlockWriter::SendAllTrees(int lcodes, int dcodes, int blcodes) {
  SendBits(static_cast<unsigned>(lcodes - 257), 5);
  SendBits(static_cast<unsigned>(dcodes - 1), 5);
  SendBits(static_cast<unsigned>(blcodes - 4), 4);
  for (int rank = 0; rank < blcodes; ++rank) {
    SendBits(bit_length_tree_[kBitLengthOrder[rank]].len, 3);
  }
  SendTree(literal_tree_.data(), lcodes - 1);
  SendTree(distance_tree_.data(), dcodes - 1);
}

// Replays the symbols with the given codes. Length 20 is kept as 17: code 12, sent as 269, with 17
// - 16 = 1 in two extra bits. Distance 1000 sends code 19 and 999 - 768 = 231 in eight.
void BlockWriter::CompressBlock(const TreeNode* ltree, const TreeNode* dtree) {
  const Tables& t = TheTables();
  for (std::size_t sx = 0; sx < symbols_used_; sx += 3) {
    unsigned dist = symbols_[sx] | (unsigned{symbols_[sx + 1]} << 8);
    int lc = symbols_[sx + 2];
    if (dist == 0) {
      SendCode(lc, ltree);
      continue;
    }
    int code = t.length_code[lc];
    SendCode(code + kLiterals + 1, ltree);
    int extra = kExtraLengthBits[code];
    if (extra != 0) SendBits(static_cast<unsigned>(lc - t.base_length[code]), extra);
    --dist;
    code = t.DistanceCode(dist);
    SendCode(code, dtree);
    extra = kExtraDistanceBits[code];
    if (extra != 0) SendBits(dist - static_cast<unsigned>(t.base_distance[code]), extra);
  }
  SendCode(kEndBlock, ltree);
}

// The size must fit in 16 bits. It follows the byte boundary low byte first, then inverted: 5
// bytes give 05 00 FA FF.
void BlockWriter::StoredBlock(const std::uint8_t* raw, std::size_t size, bool last) {
  SendBits(last ? 1 : 0, 3);  // block type 0
  AlignToByte();
  const auto length = static_cast<std::uint16_t>(size);
  const auto inverse = static_cast<std::uint16_t>(~length);
  out_.insert(out_.end(),
              {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
               static_cast<std::uint8_t>(inverse), static_cast<std::uint8_t>(inverse >> 8)});
  out_.insert(out_.end(), raw, raw + size);
}

void BlockWriter::Write(const std::uint8_t* raw, std::size_t raw_size, bool last) {
  // The literal and distance trees come first: the bit length tree codes their lengths, and only
  // after it is opt_len_ complete.
  BuildTree(literal_desc_);
  BuildTree(distance_desc_);
  const int max_blindex = BuildBitLengthTree();
  // Adds the 3 header bits and rounds up to bytes: 100 bits give 110 >> 3 = 13.
  std::uint64_t opt_lenb = (opt_len_ + 3 + 7) >> 3;
  const std::uint64_t static_lenb = (static_len_ + 3 + 7) >> 3;
  if (static_lenb <= opt_lenb) opt_lenb = static_lenb;

  // The 4 is the stored length and its inverse. A null raw rules this form out; otherwise it wins
  // ties, and fixed codes win them over the block's own.
  if (raw_size + 4 <= opt_lenb && raw != nullptr) {
    StoredBlock(raw, raw_size, last);
  } else if (static_lenb == opt_lenb) {
    SendBits((1u << 1) + (last ? 1 : 0), 3);
    CompressBlock(TheTables().fixed_literals, TheTables().fixed_distances);
  } else {
    SendBits((2u << 1) + (last ? 1 : 0), 3);
    SendAllTrees(literal_desc_.max_code + 1, distance_desc_.max_code + 1, max_blindex + 1);
    CompressBlock(literal_tree_.data(), distance_tree_.data());
  }
  StartBlock();
  if (last) AlignToByte();
}

// The value must have no bits above `length`, or they would spoil what follows. Fewer than 32 bits
// are pending between calls, so up to 32 more fit in the 64.
void BlockWriter::SendBits(unsigned value, int length) {
  bits_ |= std::uint64_t{value} << bit_count_;
  bit_count_ += length;
  if (bit_count_ >= 32) {
    const auto word = static_cast<std::uint32_t>(bits_);
    out_.insert(out_.end(),
                {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                 static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)});
    bits_ >>= 32;
    bit_count_ -= 32;
  }
}

// Writes the pending bits out, the last byte filled up with zeros. Eleven bits take two bytes and
// leave the count at -5, hence the reset.
void BlockWriter::AlignToByte() {
  while (bit_count_ > 0) {
    out_.push_back(static_cast<std::uint8_t>(bits_));
    bits_ >>= 8;
    bit_count_ -= 8;
  }
  bits_ = 0;
  bit_count_ = 0;
}

// Goes straight to out_, past any bits still pending, so the stream must be at a byte boundary.
void BlockWriter::PutBigEndian16(unsigned value) {
  out_.push_back(static_cast<std::uint8_t>(value >> 8));
  out_.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace velmora::deflating
