/*
 * Paints one mark for each row the editor shows, and answers tooltips and clicks on those rows.
 * Painting, tooltips and clicks each ask the editor afresh for its shown rows, so no row positions
 * are stored here that could go stale. The readings come from RowChecksOf, which keeps them with
 * the text blocks, and are judged against grid_ on each use.
 */
#include "app/editor/check_gutter.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <utility>

#include "app/editor/scenario_editor.h"

namespace velmora {
namespace {

// The bracket is placed from the left edge and the marks from the right, so a narrower gutter
// brings them together.
constexpr int kBracketX = 3;

// Leaves its pen and brush on the painter, so paintEvent sets the pen again before it draws a
// bracket.
void DrawMark(QPainter& painter, RowMark mark, QColor colour, QPointF centre) {
  const qreal x = centre.x();
  const qreal y = centre.y();
  painter.setBrush(Qt::NoBrush);
  switch (mark) {
    case RowMark::kScenarioLine:
    case RowMark::kUnchecked: {
      // On continued rows both ticks take the wrap colour, and then the line width alone tells a
      // scenario line from an unchecked one.
      painter.setPen(QPen(colour, mark == RowMark::kScenarioLine ? 2.0 : 1.2, Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin));
      QPainterPath tick;
      tick.moveTo(x - 3.5, y);
      tick.lineTo(x - 1, y + 2.5);
      tick.lineTo(x + 3.5, y - 3);
      painter.drawPath(tick);
      break;
    }
    case RowMark::kError:
      painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(x - 3, y - 3), QPointF(x + 3, y + 3));
      painter.drawLine(QPointF(x - 3, y + 3), QPointF(x + 3, y - 3));
      break;
    case RowMark::kSkipped:
      painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(x - 3, y), QPointF(x + 3, y));
      break;
    case RowMark::kEmpty:
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(centre, 1.0, 1.0);
      break;
  }
}

}  // namespace

CheckGutter::CheckGutter(ScenarioEditor* editor) : QWidget(editor), editor_(editor) {
  setObjectName(QStringLiteral("CheckGutter"));
  setCursor(Qt::PointingHandCursor);
}

void CheckGutter::SetGrid(CheckGrid grid) {
  grid_ = std::move(grid);
  // Only a repaint is needed, because the judging against the new counts happens in ShownMarks and
  // ToolTipAt.
  update();
}

// `continues` changes the colour of the two ticks only; an error on a continued row stays red.
QColor CheckGutter::MarkColour(RowMark mark, bool continues) {
  switch (mark) {
    case RowMark::kError:
      return QColor(208, 40, 40);
    case RowMark::kScenarioLine:
      // A continued row exported as a line of its own is rarely meant.
      return continues ? WrapColour() : QColor(40, 140, 70);
    case RowMark::kUnchecked:
      return continues ? WrapColour() : QColor(120, 120, 120);
    case RowMark::kSkipped:
      return QColor(140, 140, 140);
    case RowMark::kEmpty:
      return QColor(185, 185, 185);
  }
  return QColor();
}

QColor CheckGutter::WrapColour() { return QColor(214, 140, 0); }

std::vector<CheckGutter::ShownMark> CheckGutter::ShownMarks() const {
  std::vector<ShownMark> marks;
  for (const ScenarioEditor::ShownRow& shown : editor_->ShownRows()) {
    // The row number must fit the block's present wrapping; at() throws if it does not.
    const RowCheck& row = RowChecksOf(shown.at.block).at(static_cast<std::size_t>(shown.at.row));
    marks.push_back({MarkOf(JudgedReading(row, grid_), grid_), row.continues, row.wraps, shown.top,
                     shown.bottom});
  }
  return marks;
}

void CheckGutter::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ShownMark& shown : ShownMarks()) {
    if (shown.bottom < event->rect().top() || shown.top > event->rect().bottom()) continue;
    const qreal middle = (shown.top + shown.bottom) / 2.0;
    if (shown.continues || shown.wraps) {
      // A bracket from the middle of a wrapped line's first row to the middle
      // of its last, with a hook at each continued row.
      painter.setPen(QPen(WrapColour(), 1.5, Qt::SolidLine, Qt::FlatCap));
      // With a row from 20 to 40, the first row of a wrapped line draws 30 to 40, a middle row 20
      // to 40 and the last 20 to 30, so the pieces join where one row's bottom is the next one's
      // top.
      const qreal top = shown.continues ? shown.top : middle;
      const qreal bottom = shown.wraps ? shown.bottom : middle;
      painter.drawLine(QPointF(kBracketX, top), QPointF(kBracketX, bottom));
      painter.drawLine(QPointF(kBracketX, middle), QPointF(kBracketX + 2.5, middle));
    }
    DrawMark(painter, shown.mark, MarkColour(shown.mark, shown.continues),
             QPointF(width() - 6.5, middle));
  }
}

QString CheckGutter::ToolTipAt(QPoint position) const {
  for (const ScenarioEditor::ShownRow& shown : editor_->ShownRows()) {
    // The bottom is exclusive: with rows 0 to 18 and 18 to 36, y = 18 belongs to the second.
    if (position.y() < shown.top || position.y() >= shown.bottom) continue;
    const RowCheck& row = RowChecksOf(shown.at.block).at(static_cast<std::size_t>(shown.at.row));
    return RowTip(row, grid_, editor_->EditorLineIndex(shown.at));
  }
  return QString();
}

bool CheckGutter::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = ToolTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    // Handled even without a tip, so that the event does not go on to the editor, the parent
    // widget.
    return true;
  }
  return QWidget::event(event);
}

void CheckGutter::mousePressEvent(QMouseEvent* event) {
  for (const ScenarioEditor::ShownRow& shown : editor_->ShownRows()) {
    if (event->position().y() < shown.top || event->position().y() >= shown.bottom) continue;
    editor_->GoToRow(shown.at);
    // Moves the keyboard to the editor, so typing continues at the clicked row.
    editor_->setFocus(Qt::MouseFocusReason);
    return;
  }
  QWidget::mousePressEvent(event);
}

}  // namespace velmora
