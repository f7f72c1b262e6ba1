/*
 * Keeps the readings of a block's rows as user data on the block and renews them when its text or
 * wrapping has changed. RowChecksOf takes the current spans first, compares them and the text with
 * the kept copy, and reads the rows again on a mismatch.
 */
#include "app/editor/row_checks.h"

#include <QTextBlockUserData>
#include <atomic>
#include <string>

#include "app/editor/editor_rows.h"

namespace velmora {
namespace {

std::atomic<long long> blocks_read{0};

// The rows read from one version of a block.
class BlockRowChecks : public QTextBlockUserData {
 public:
  QString text;
  std::vector<RowSpan> spans;
  std::vector<RowCheck> rows;

  bool Fits(const QString& now_text, const std::vector<RowSpan>& now) const {
    if (now_text != text || now.size() != spans.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i].start != spans[i].start || now[i].length != spans[i].length) return false;
    }
    return true;
  }
};

}  // namespace

const std::vector<RowCheck>& RowChecksOf(const QTextBlock& block) {
  std::vector<RowSpan> spans = RowsOfBlock(block);
  QString text = block.text();
  // The cast is unchecked, so these blocks must carry no other kind of user data.
  auto* kept = static_cast<BlockRowChecks*>(block.userData());
  if (kept != nullptr && kept->Fits(text, spans)) return kept->rows;
  if (kept == nullptr) {
    kept = new BlockRowChecks;
    QTextBlock(block).setUserData(kept);  // the block owns it
  }
  ++blocks_read;
  // Refilled in place, so references to rows from an earlier call end here.
  kept->rows.clear();
  kept->rows.reserve(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    RowCheck row;
    row.reading = ReadEditorLine(RowBytes(text, spans[i]));
    // For three rows, `continues` is false, true, true and `wraps` is true, true, false.
    row.continues = i > 0;
    row.wraps = i + 1 < spans.size();
    kept->rows.push_back(std::move(row));
  }
  kept->text = std::move(text);
  kept->spans = std::move(spans);
  return kept->rows;
}

long long BlocksReadSoFar() { return blocks_read.load(); }

}  // namespace velmora
