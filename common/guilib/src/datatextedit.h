// DataTextEdit: the text widget of an editor page. On top of SckelvorWidget_2 it types block
// templates with Ctrl+period, asks for help on the caret line with F1, shows the editor's
// context menu, refreshes the page's status on focus and mouse changes, and prints with a
// header above the text.
#pragma once

#include "guilib/src/sckelvorwidget_2.h"

#include <QtCore/QFileInfo>

#include <functional>

class QMenu;
class QPrinter;

namespace kelvorxd {

class EditorPage;

class DataTextEdit : public SckelvorWidget_2 {
    Q_OBJECT
public:
    explicit DataTextEdit(EditorPage* parent);

    // Sends showHelp with the selection, or the caret's logical line and the caret offset.
    void showF1Help();
    // Inserts the header "FILE: <name>, DATE: <date>" and its dash line, prints, and takes
    // the header out again and puts the clipboard back, also when printing fails.
    virtual void printWithHeader(QPrinter* printer, const QFileInfo& fileName);
    void showContextMenu(int x, int y) override;

    // The text of Ctrl+period on a line whose text after the indentation is keyword ("%1" the
    // indentation); empty when keyword has no template.
    static QString blockTemplate(const QString& keyword);

    // Test seam: runs each context menu instead of exec (the menu is deleted afterwards).
    static std::function<void(QMenu*)> menuRunner_;

Q_SIGNALS:
    void showHelp(const QString& lineOfText, int cursor);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Inserts text over the range from the start of the caret line to the anchor as pasted
    // text; the clipboard is put back afterwards.
    void pasteOver(long long start, long long end, const QString& text);
    bool insertTemplate();

    EditorPage* parentPage_;
};

} // namespace kelvorxd
