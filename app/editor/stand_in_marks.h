#pragma once
// Makes the stand-ins of bytes that are not UTF-8 stand out in the scenario
// editor: each is a tinted box showing its byte in hex ("E9"), wide enough
// for the two digits whatever glyph the font has for the stand-in itself.
#include <QFont>
#include <QSyntaxHighlighter>

class QPainter;
class QTextBlock;

namespace velmora {

class StandInMarks : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  explicit StandInMarks(QTextDocument* document);

  // Sets the box width for the editor's font; the text is marked again.
  void SetFont(const QFont& font);

  // Draws the boxes of the stand-ins of `block`, whose layout stands at
  // `origin` in the painter's coordinates.
  void PaintBoxes(QPainter& painter, const QTextBlock& block, QPointF origin) const;

  static QColor BoxColour();

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QFont font_;
  QFont digits_font_;
  qreal extra_width_ = 0;
};

}  // namespace velmora
