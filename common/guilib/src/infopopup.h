// The inline-help popup: a frameless window beside the console prompt that shows one of the
// help trees with the typed line's entries expanded. From it the selected entry's word goes into
// the prompt (Return), the tree is filtered by a text (F3, Ctrl+F), the examples that use the
// selected command are listed (F4), and reference pages open. MoveWidget is the draggable
// frameless base; InfoTree the tree view inside.
#pragma once

#include <QtCore/QModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

#include <vector>

class QLineEdit;
class QPushButton;

namespace kelvorxd {

class EditorPage;
class TerminalPage;

// A widget that the user moves by dragging it; mouse moves are never passed on.
class MoveWidget : public QWidget {
    Q_OBJECT
public:
    explicit MoveWidget(QWidget* parent);
    ~MoveWidget() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint clickCoord_;
    bool pressed_ = false;
};

// The tree view of the popup; its owning page is the editor page or the console page the popup
// was made for. Ctrl+Space gives the owning page back its focus and keeps the popup open.
class InfoTree : public QTreeView {
    Q_OBJECT
public:
    explicit InfoTree(QWidget* parent);
    void setTerminalPage(TerminalPage* page) { tp_ = page; }
    TerminalPage* getTerminalPage() const { return tp_; }
    void setEditorPage(EditorPage* page) { ep_ = page; }
    EditorPage* getEditorPage() const { return ep_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EditorPage* ep_ = nullptr;
    TerminalPage* tp_ = nullptr;
};

class InfoTreeWidget : public MoveWidget {
    Q_OBJECT
public:
    // The page that documents the inline help.
    static const QString inlineHelpPage;
    // The reference (column 1) of the entry at `index`, read from its tree item: the model
    // shows the root's single column, so a top-level row has no column-1 index.
    static QString referenceOf(const QModelIndex& index);

    // `title`: the tree model's object name ("Commands" or "TAVI"); `parent`: the page.
    InfoTreeWidget(const QString& title, QWidget* parent);
    ~InfoTreeWidget() override;

    InfoTree* infoTree() const { return infoTree_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    // The examples popup while it is open.
    MoveWidget* examplesPopup() const { return examples_; }

public Q_SLOTS:
    // The selected entry's first word, brackets and their contents removed, into the page's
    // line; in the command tree without its abbreviation carets and with a blank after it.
    // A scripting grouping entry ("noop") inserts nothing.
    void insertSelected();
    // The examples that use the selected command, in a popup of their own.
    void doFind();
    // Shows or hides the search row.
    void enableSearch();
    // Hides the search row and shows the whole tree, the current entry expanded and centred.
    void disableSearch();
    // Shows only the entries whose text holds the search text, with their ancestors.
    void search();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static void showHelp(const QString& page, const QString& search = QString());
    void hideAllRows(const QModelIndex& parent);
    void showAllRows(const QModelIndex& parent);
    QVector<QModelIndex> unroll(const QModelIndex& index) const;

    QLineEdit* searchEdit_ = nullptr;
    QPushButton* forwardSearchButton_ = nullptr;
    QPushButton* closeSearchButton_ = nullptr;
    InfoTree* infoTree_ = nullptr;
    MoveWidget* examples_ = nullptr;
    std::vector<QString> examplesFiles_;
    int pushReturn_ = 1;
    bool isTavi_ = false;
};

} // namespace kelvorxd
