/*
 * Paints the current hint in two parts: the key part keeps the width it needs at the right end,
 * and the message gets what is left. Areas and line breaks are worked out afresh from hint_, the
 * font and the widget's size each time, so painting and tooltips agree without stored layout.
 * ShowHint replaces hint_ and asks for a repaint.
 */
#include "app/window/hint_line.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace velmora {
namespace {

constexpr int kGap = 6;  // between the message and the key part, and inside the key part

// The message in one line, or in two broken at a blank, the second cut short
// when even two are too few.
QStringList MessageLines(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return {text};
  // Steps back from the last blank until the text before it fits, which makes the first line as
  // long as possible. The test cut > 0 also keeps the start index from becoming -1, which
  // lastIndexOf takes as the end of the text.
  qsizetype cut = text.lastIndexOf(QLatin1Char(' '));
  while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > width) {
    cut = text.lastIndexOf(QLatin1Char(' '), cut - 1);
  }
  // No blank leaves a first line that fits, so the message stays on one line and is cut short.
  if (cut <= 0) return {metrics.elidedText(text, Qt::ElideRight, width)};
  return {text.left(cut), metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, width)};
}

}  // namespace

HintLine::HintLine(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  hint_.text = QStringLiteral("no sheet");
}

QColor HintLine::WarningColour() { return QColor(178, 60, 0); }

void HintLine::ShowHint(const CellHint& hint) {
  hint_ = hint;
  update();
}

QString HintLine::KeyText() const {
  switch (hint_.key) {
    case CellHint::Key::kKeyColour:
      return HexColour(hint_.key_colour);
    case CellHint::Key::kAlphaKept:
      return QStringLiteral("alpha kept");
    case CellHint::Key::kNone:
      break;
  }
  return QString();
}

int HintLine::SwatchSide() const { return fontMetrics().height() - 2; }

// With a widget 200 px wide, a text of 50 px and a swatch of 14 px, the width is 50 + 14 + 3 = 67
// and the area starts at 133. An empty key text gives a null rectangle, which callers take as no
// key part.
QRect HintLine::KeyArea() const {
  const QString key = KeyText();
  if (key.isEmpty()) return QRect();
  int width = fontMetrics().horizontalAdvance(key);
  if (hint_.key == CellHint::Key::kKeyColour) width += SwatchSide() + kGap / 2;
  return QRect(this->width() - width, 0, width, height());
}

QRect HintLine::MessageArea() const {
  const QRect key = KeyArea();
  // Leaves kGap free before the key part: a key area starting at 133 gives a message width of 127.
  const int right = key.isNull() ? width() : key.left() - kGap;
  return QRect(0, 0, right, height());
}

QStringList HintLine::ShownLines() const {
  return MessageLines(hint_.text, fontMetrics(), MessageArea().width());
}

QString HintLine::ToolTipAt(QPoint position) const {
  if (KeyArea().contains(position)) return KeyExplanation(hint_);
  // The whole message, in case it is cut short.
  if (MessageArea().contains(position)) return hint_.text;
  return QString();
}

void HintLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect message = MessageArea();
  painter.setPen(hint_.warning ? WarningColour() : palette().color(QPalette::WindowText));
  const QStringList lines = ShownLines();
  const int line_height = fontMetrics().height();
  // Centres the lines as one block: two lines of 16 px in a height of 40 start at (40 - 32) / 2 =
  // 4.
  QRect line(message.left(), (height() - line_height * int(lines.size())) / 2, message.width(),
             line_height);
  for (const QString& text : lines) {
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
    line.translate(0, line_height);
  }

  const QRect key = KeyArea();
  if (key.isNull()) return;
  QRect text_area = key;
  if (hint_.key == CellHint::Key::kKeyColour) {
    const int side = SwatchSide();
    const QRect swatch(key.left(), (height() - side) / 2, side, side);
    const Rgb c = hint_.key_colour;
    painter.fillRect(swatch, QColor(c.r, c.g, c.b));
    painter.setPen(palette().color(QPalette::WindowText));
    // An outline drawn with a 1 px pen reaches one pixel past the rectangle's width and height, so
    // it is shrunk by one to stay on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    // QRect::right() is the last column inside, hence the + 1; the offset matches the room KeyArea
    // adds for the swatch.
    text_area.setLeft(swatch.right() + 1 + kGap / 2);
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, KeyText());
}

bool HintLine::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = ToolTipAt(help->pos());
    // Hides a tip left over from another part of the line; the event counts as handled either way.
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace velmora
