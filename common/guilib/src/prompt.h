// The console's command prompt: Prompt, the row with the engine's prompt text, the line and the
// inline-help button; PromptLineEdit, the line inside it that keeps the history of entered
// lines with prefix search and hands single keys to the engine when it asks for one. The
// prompt never talks to the engine: the console page routes its signals.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

class QKeyEvent;
class QLabel;
class QPaintEvent;
class QPushButton;

namespace kelvorxd {

class PromptLineEdit : public QLineEdit {
    Q_OBJECT
public:
    // The history holds the edit slot (element 0, always empty) and at most this many elements
    // in all.
    static constexpr int historySize = 100;

    explicit PromptLineEdit(QWidget* parent);

    // Records a submitted line as the newest entry; an equal older entry (compared exactly) is
    // removed, and the oldest entries beyond the size are dropped.
    void addToPast(const QString& line);
    // The next key press, whatever it is, goes out as keyPressed instead of into the line.
    void setGetKeyMode() { getkey_mode_ = true; }
    // Submits the line exactly as Return does.
    void insertNewline();

Q_SIGNALS:
    void myReturnPressed(const QString& line);
    void keyPressed(Qt::Key key);
    void showHelp(const QString line);
    void copyLinked();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void older();
    void newer();
    // Replaces the line's text with history element i (one past the oldest shows nothing new).
    void show(int i);
    bool matches(int i) const { return past_[i].startsWith(currentSearch_, Qt::CaseInsensitive); }

    QStringList past_;
    QString currentSearch_;
    int it_ = 0;
    bool getkey_mode_ = false;
};

class Prompt : public QWidget {
    Q_OBJECT
public:
    explicit Prompt(QWidget* parent);

    QString labelText() const;
    PromptLineEdit* lineEdit() const { return edit_; }
    QPushButton* inlineHelpButton() const { return inlineHelpButton_; }

    void insertNewline() { edit_->insertNewline(); }
    // The line editor emits showHelp with the whole line.
    void showF1Help();

public Q_SLOTS:
    // Shown unless busy; a non-empty start replaces the line's text.
    void setPrompt(const QString& prompt, const QString& start);
    // Busy shows "BUSY>"; the line stays editable.
    void setBusy(bool busy);
    void setGetKeyMode() { edit_->setGetKeyMode(); }
    void setFocus();
    // Opens the console page's inline help for the text before the cursor.
    void onInlineHelpClicked();

Q_SIGNALS:
    void myReturnPressed(const QString& line);
    void keyPressed(Qt::Key key);
    void showHelp(const QString line);
    void copyLinked();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString prompt_;
    bool busy_ = false;
    QLabel* label_ = nullptr;
    QPushButton* inlineHelpButton_ = nullptr;
    PromptLineEdit* edit_ = nullptr;
};

} // namespace kelvorxd
