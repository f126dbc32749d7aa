#pragma once
// CCaptionEdit: the in-place editor of a panel's caption. It holds one line of at
// most kMaxLength characters (line breaks, typed or pasted, are dropped; the caption
// wraps inside the editor). Return ends the edit and confirms it, Escape ends it
// and drops the change; losing the focus to another window or control confirms it
// too. Either way the editor gives the keyboard focus back to its parent, reports
// once with editFinished and accepts no further input.
//
// The owner creates it, fills it with SetCaption, reacts to editFinished and
// deletes it afterwards with deleteLater() (never with delete inside the slot: the
// signal comes from within the editor's own event handlers).
#include <QPlainTextEdit>
#include <QString>

class QFocusEvent;
class QKeyEvent;
class QMimeData;

class CCaptionEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 64;

  explicit CCaptionEdit(QWidget* parent = nullptr);

  // Puts text in (line breaks dropped, cut to kMaxLength), selects all of it and
  // scrolls the caret into view.
  void SetCaption(const QString& text);
  QString GetCaption() const { return toPlainText(); }
  // Whether the edit has ended (editFinished was sent).
  bool IsFinished() const { return m_finished; }  // for tests

  // What is left of text as a caption: without line breaks, at most kMaxLength
  // characters (a character made of two UTF-16 units is not cut in half).
  static QString Clean(const QString& text, int room = kMaxLength);

 signals:
  // Sent once. accepted: the user confirmed and text is not empty (nor only
  // blanks); the owner then compares text with the caption and renames. Not
  // accepted (Escape, or an empty text): the caption stays as it was.
  void editFinished(const QString& text, bool accepted);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Characters that may still be added in place of the selection.
  int Room() const;
  // Removes line breaks and excess from the document, whatever put them there.
  void Enforce();
  void Finish(bool confirmed);

  bool m_finished = false;
  bool m_enforcing = false;
};
