// ModelStateText: the read-only view of the engine's input record in the State Record pane,
// one block per record line (block n is record line n). It takes the record out as a record
// (the lines as shown) or as a data file (the lines through the engine's data-file filter),
// remembers how far the record has been copied out as a data file, tints those lines and
// selects the rest on request. The pane feeds it; the view never reads the record itself.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <functional>

class QAction;
class QMenu;

namespace kelvorxd {

class ModelStateText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ModelStateText(QWidget* parent);

    // Record maintenance. Every line is a block of its own, so the engine's line indices are
    // block numbers; a removal takes the block with exactly one separator.
    void addInputLine(const QString& line);
    void replaceInputLine(qint64 index, const QString& line);
    void removeInputLine(qint64 index);
    // Empties the view, then shows the lines in one edit (the pane's full reload).
    void setRecordLines(const QStringList& lines);
    // Record lines shown (0 for an empty record; an empty line counts).
    int lineCount() const { return lines_; }

    QAction* getSelectRemainderAction() const { return selectRemainderAction_; }
    QAction* getCopyAsDataFileAction() const { return copyAsDataFileAction_; }
    QAction* getSaveAllAsRecordAction() const { return saveAllAsRecordAction_; }
    QAction* getSaveAllAsDataFileAction() const { return saveAllAsDataFileAction_; }

    const QList<QTextEdit::ExtraSelection>& highlights() const { return highlights_; }
    int lastHighlight() const { return lastHighlight_; }

    // Test seam: runs each context menu instead of exec (the menu is deleted afterwards).
    static std::function<void(QMenu*)> menuRunner_;

Q_SIGNALS:
    void selectRemainderAvailable(bool available);
    // A file was written (its absolute path).
    void fileCreated(const QString& path);
    void focusIn();
    void focusOut();

public Q_SLOTS:
    void onSelectRemainder();
    // Empties the view and forgets the copy progress.
    void clear();
    void copyAsDataFile();
    virtual void copy();
    void saveAsDataFile();
    void saveAsRecord();
    void onTextChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The lines that belong in a data file; with filterFirst false the first line (a partial
    // one) passes unfiltered. Without the engine's input record the text comes back unchanged.
    QString filterCopy(const QString& text, bool filterFirst);
    void copyRecord(bool record);
    void saveRecord(bool record);
    void applyHighlights() { setExtraSelections(highlights_); }
    void updateSelectRemainder();

    QList<QTextEdit::ExtraSelection> highlights_;
    int lastHighlight_ = -1;
    bool selectRemainderAvailable_ = false;
    // The document cannot tell an empty record from one empty line: the lines are counted.
    int lines_ = 0;
    QAction* selectRemainderAction_ = nullptr;
    QAction* copyAsDataFileAction_ = nullptr;
    QAction* saveAllAsRecordAction_ = nullptr;
    QAction* saveAllAsDataFileAction_ = nullptr;
};

} // namespace kelvorxd
