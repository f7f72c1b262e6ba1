/*
 * Stands in for the dialogs in tests: no window opens, each call logs what it was given, and a
 * question is then answered from the front of a queue. A test fills the queues before it triggers
 * a command and reads the logs afterwards. File and folder answers pass through one helper, while
 * the yes/no and save questions pop their own queues. Messages and errors are only logged.
 */
#pragma once
// Dialogs answered by the test: each request takes the next prepared answer
// (a null QString, or nothing prepared, means cancelled) and is recorded with
// what it was shown.
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "app/dialogs/dialogs.h"

namespace velmora::testing {

class AnsweredDialogs : public Dialogs {
 public:
  struct FileRequest {
    QString file_name;
    QString default_ext;
  };
  struct Box {
    QString title;
    QString text;
  };

  // Answers are used up in the order they were added, so one left over shows that a dialog was not
  // asked for.
  std::deque<QString> open_answers;
  std::deque<QString> save_answers;
  std::deque<QString> folder_answers;
  std::deque<SaveChoice> save_changes_answers;  // none prepared: Cancel
  std::deque<bool> yes_no_answers;              // none prepared: No

  std::vector<FileRequest> open_requests;
  std::vector<QString> save_requests;
  std::vector<QString> folder_instructions;
  std::vector<Box> messages;
  std::vector<Box> errors;
  // Only counted: the text passed to AskSaveChanges is not kept.
  int save_changes_questions = 0;
  std::vector<Box> questions;

  std::optional<QString> OpenFile(QWidget*, const QString& file_name,
                                  const QString& default_ext) override {
    // Logged before the answer is looked up, so a cancelled request is on record too.
    open_requests.push_back({file_name, default_ext});
    return Next(open_answers);
  }
  std::optional<QString> SaveFile(QWidget*, const QString& file_name) override {
    save_requests.push_back(file_name);
    return Next(save_answers);
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString& instruction) override {
    folder_instructions.push_back(instruction);
    return Next(folder_answers);
  }
  void ShowMessage(const QString& title, const QString& text) override {
    messages.push_back({title, text});
  }
  void ShowError(const QString& title, const QString& text) override {
    errors.push_back({title, text});
  }
  bool AskYesNo(QWidget*, const QString& title, const QString& text) override {
    questions.push_back({title, text});
    if (yes_no_answers.empty()) return false;
    // Copied, because pop_front destroys the element that front refers to.
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
  }
  SaveChoice AskSaveChanges(QWidget*, const QString&) override {
    ++save_changes_questions;
    if (save_changes_answers.empty()) return SaveChoice::kCancel;
    const SaveChoice answer = save_changes_answers.front();
    save_changes_answers.pop_front();
    return answer;
  }

 private:
  static std::optional<QString> Next(std::deque<QString>& answers) {
    if (answers.empty()) return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    // A null answer is used up as well: with a null and then "a" queued, the first request is
    // cancelled and the second gets "a". An empty but non-null string is returned as an answer.
    if (answer.isNull()) return std::nullopt;
    return answer;
  }
};

}  // namespace velmora::testing
