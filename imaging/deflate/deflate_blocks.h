#pragma once
// The block half of the deflater: it gathers one block's literals and
// matches and writes the block as zlib 1.2 does, so that the bytes are
// zlib's own. The block is stored, or coded with the fixed codes or with
// codes of its own, whichever zlib's size estimate prefers, and its Huffman
// trees are built with zlib's heap order and tie-breaks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::deflating {

inline constexpr int kLiteralCodes = 286;  // literals, end of block, lengths
inline constexpr int kDistanceCodes = 30;
inline constexpr int kBitLengthCodes = 19;
inline constexpr int kHeapSize = 2 * kLiteralCodes + 1;

// One node of a Huffman tree: leaf codes first, then the inner nodes.
struct TreeNode {
  std::uint16_t freq = 0;
  std::uint16_t code = 0;
  std::uint16_t dad = 0;
  std::uint16_t len = 0;
};

// What a tree codes: its leaves, their extra bits and its longest code.
struct TreeKind {
  const TreeNode* fixed_tree;  // the fixed codes, or none
  const int* extra_bits;
  int extra_base;
  int elems;
  int max_length;
};

struct Tree {
  TreeNode* nodes;
  const TreeKind* kind;
  int max_code = 0;
};

class BlockWriter {
 public:
  BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Each returns true when the block is full and must be written now.
  bool Literal(std::uint8_t c) {
    symbols_[symbols_used_++] = 0;
    symbols_[symbols_used_++] = 0;
    symbols_[symbols_used_++] = c;
    ++literal_tree_[c].freq;
    return symbols_used_ == symbols_.size();
  }
  bool Match(unsigned distance, unsigned length);

  // Writes the block; `raw` is its input when that is still at hand, else
  // null, in which case it cannot be stored.
  void Write(const std::uint8_t* raw, std::size_t raw_size, bool last);

  // Bytes written so far, for the caller to take away.
  std::vector<std::uint8_t>& Output() { return out_; }
  // Whole bytes, most significant first, straight into the output.
  void PutBigEndian16(unsigned value);

 private:
  void StartBlock();
  void BuildTree(Tree& tree);
  void GenerateBitLengths(Tree& tree);
  void DownHeap(const TreeNode* nodes, int k);
  void ScanTree(TreeNode* nodes, int max_code);
  void SendTree(const TreeNode* nodes, int max_code);
  int BuildBitLengthTree();
  void SendAllTrees(int lcodes, int dcodes, int blcodes);
  void CompressBlock(const TreeNode* ltree, const TreeNode* dtree);
  void StoredBlock(const std::uint8_t* raw, std::size_t size, bool last);

  void SendBits(unsigned value, int length);
  void SendCode(int c, const TreeNode* tree) { SendBits(tree[c].code, tree[c].len); }
  void AlignToByte();

  std::array<TreeNode, kHeapSize> literal_tree_{};
  std::array<TreeNode, 2 * kDistanceCodes + 1> distance_tree_{};
  std::array<TreeNode, 2 * kBitLengthCodes + 1> bit_length_tree_{};
  Tree literal_desc_;
  Tree distance_desc_;
  Tree bit_length_desc_;

  std::array<int, kHeapSize> heap_{};
  int heap_len_ = 0;
  int heap_max_ = 0;
  std::array<std::uint8_t, kHeapSize> depth_{};
  std::array<std::uint16_t, 16> bl_count_{};
  std::uint64_t opt_len_ = 0;     // bits of the block with its own codes
  std::uint64_t static_len_ = 0;  // bits of the block with the fixed codes

  // The block's symbols, three bytes each: distance (0 for a literal), then
  // the literal or the length less 3.
  std::vector<std::uint8_t> symbols_;
  std::size_t symbols_used_ = 0;

  std::vector<std::uint8_t> out_;
  std::uint64_t bits_ = 0;
  int bit_count_ = 0;
};

}  // namespace velmora::deflating
