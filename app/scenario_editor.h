#pragma once
// The scenario editor: a plain-text editor that wraps at its width and hands
// its text to the core as UTF-8 bytes with CR LF line breaks.
#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace velmora {

class ScenarioEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ScenarioEditor(QWidget* parent = nullptr);

  // One entry per displayed row, wrapped rows and empty rows included, from the
  // top; the last row is left out when it is empty. Each is cut at the editor
  // line limit of bytes.
  std::vector<std::string> EditorLines() const;

  // The whole text as typed (wrapping adds nothing), lines joined by CR LF.
  std::string ScenarioText() const;
  // Replaces the whole text; `text` is UTF-8 with CR LF line breaks.
  void SetScenarioText(const std::string& text);

  // Inserts `token` at the caret, in place of any selection, with one blank
  // before it unless it starts a line or follows a blank: clicking frames
  // in order writes a line.
  void InsertToken(const QString& token);

  // Whether SetScenarioText would keep `text` byte for byte: it must be valid
  // UTF-8 and hold no character that the editor turns into a paragraph break.
  static bool CanHoldExactly(const std::string& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velmora
