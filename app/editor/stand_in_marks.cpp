#include "app/editor/stand_in_marks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "app/editor/stand_in_bytes.h"

namespace velmora {

StandInMarks::StandInMarks(QTextDocument* document) : QSyntaxHighlighter(document) {}

QColor StandInMarks::BoxColour() { return QColor(255, 214, 153); }

void StandInMarks::SetFont(const QFont& font) {
  font_ = font;
  digits_font_ = font;
  digits_font_.setPixelSize(std::max(6, QFontMetricsF(font).height() > 14 ? 9 : 8));
  const qreal digits = QFontMetricsF(digits_font_).horizontalAdvance(QStringLiteral("DD")) + 3;
  const qreal glyph = QFontMetricsF(font).horizontalAdvance(QChar(kStandInBase + 0xDD));
  extra_width_ = std::max<qreal>(0, digits - glyph);
  // Formats already set still carry the old spacing.
  rehighlight();
}

void StandInMarks::highlightBlock(const QString& text) {
  QTextCharFormat box;
  box.setFontLetterSpacingType(QFont::AbsoluteSpacing);
  box.setFontLetterSpacing(extra_width_);
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (IsStandIn(text[i])) setFormat(static_cast<int>(i), 1, box);
  }
}

void StandInMarks::PaintBoxes(QPainter& painter, const QTextBlock& block, QPointF origin) const {
  const QString text = block.text();
  const QTextLayout* layout = block.layout();
  if (layout == nullptr) return;
  painter.save();
  painter.setFont(digits_font_);
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsStandIn(text[i])) continue;
    const int at = static_cast<int>(i);
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid()) continue;
    const qreal left = line.cursorToX(at);
    // The next caret place lies behind the added spacing, so the box spans glyph and extra room
    // together.
    const qreal right = line.cursorToX(at + 1);
    const QRectF box(origin.x() + left + 0.5, origin.y() + line.y() + 1, right - left - 1,
                     line.height() - 2);
    painter.fillRect(box, BoxColour());
    painter.setPen(QColor(120, 60, 0));
    painter.drawText(
        box, Qt::AlignCenter,
        QStringLiteral("%1").arg(ByteOfStandIn(text[i]), 2, 16, QLatin1Char('0')).toUpper());
  }
  painter.restore();
}

}  // namespace velmora
