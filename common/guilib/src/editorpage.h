// EditorPage: the page of one open file in the editor (a data file, a script, a Python or a
// plain text file). It holds the text widget (DataTextEdit) with the highlighter that suits
// the file, the page tool bar and a control-panel entry beside the text, answers the page
// interface for the main window's File and Edit commands, moves the text between the editor
// and the disk, notices changes made by other programs and tells the editor module about
// saves, renames, modified states and its end through its notices.
//
// Files are written as UTF-8 with LF line ends through a temporary file that replaces the
// target only when everything was written, so a failed save keeps the old file, the page's
// name and its modified state. A file that is not valid UTF-8 is read as Latin-1 (with a
// warning), so no byte is replaced.
#pragma once

#include "guilib/src/page.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>

#include <functional>
#include <string>

class HighlightInfo;
class PythonSyntaxHighlighter;
class QPrintDialog;
class QPrintPreviewDialog;
class QSaveFile;
class ScintaxHighlighter;

namespace kelvor {
class ControlPanelEntryTavi;
class PageSplitter;
} // namespace kelvor

namespace kelvorxd {

class DataTextEdit;
class FindReplaceDialog;
class InfoTreeWidget;

class EditorPage : public Page {
    Q_OBJECT
public:
    // The full page for the file (made absolute), without reading it.
    EditorPage(HighlightInfo* info, const QString& fileName, QWidget* parent = nullptr);
    ~EditorPage() override;

    static QString editFileType_;

    QString fileName() const { return fileName_.absoluteFilePath(); }
    QString getFullFileName() const { return fileName_.absoluteFilePath(); }
    DataTextEdit* textEdit() const { return textEdit_; }
    // Inserts at the caret (the inline-help popup's Insert): with lookForSpace a blank goes
    // first when the character before the caret is not white space; the caret ends cpos
    // characters after the insertion point (-1: where the text widget leaves it). Nothing on
    // the bare page.
    void insertText(const QString& text, int cpos, bool lookForSpace, bool aw);
    // The suffix is "py", case ignored.
    bool isPythonFile() const;
    // "*." + the suffix is one of the engine's data-file masks (case ignored), but not a log
    // or text file; false without the engine wrapper.
    bool isDataFile() const;

    // Page interface.
    QString getTabName() const override { return fileName_.completeBaseName(); }
    // "*" + the tab name while the text has unsaved edits.
    QString getTitleTabName() const override;
    QString getTypeName() const override { return QStringLiteral("Editor"); }
    QString getExtension() const { return fileName_.completeSuffix(); }
    QString getContextName() const override { return getTabName(); }
    QString getUndoName() const override { return getTabName(); }
    QString getViewDocumentName() const override { return getPageTitle(); }
    kelvor::ControlPanelEntry* getEntry() override;
    kelvor::PageSplitter* getMainSplitter() const override;
    void addToContextToolBar(QToolBar* bar) override;
    bool save() override;
    bool saveAs() override;
    bool rename();
    void print() override;
    // The pages Print would print, in a preview dialog; a page that cannot be drawn raises
    // the print's error once the dialog is closed.
    void printPreview() override;
    void close() override;
    void undo() override;
    void cut();
    void copy() override;
    void paste();
    void selectAll() override;
    bool canSave() const override;
    bool canSaveAs() const override { return true; }
    bool canRename() const { return true; }
    bool canClose() const override { return true; }
    bool canPrint() const override { return true; }
    bool canCut() const { return true; }
    bool canExecute() const;
    bool canUndo() const override;
    bool canCopy() const override;
    bool canPaste() const;
    bool canSelectAll() const override;
    bool destroyCheck(bool interactive) override;
    bool isDocument() const override { return true; }
    QIcon getActionIcon(PageAction action) const override;
    bool getPaneIcon(kelvor::guibase::IIcon* icon) const override;
    QList<QAction*> getToolbarActionList() override;
    bool okToDelete() const;
    void save(kelvor::Archive2& archive) const override { Q_UNUSED(archive) }
    void gotViewFocus() override;
    void lostViewFocus() override;
    void activate() override;
    void setActive(bool active) override;
    void fillToolbar(bool withWindowTools) override { IPage::fillToolbar(withWindowTools); }
    void fillToolbar() override { IPage::fillToolbar(false); }
    bool showExecuteButton() const override { return true; }
    void removeStandardEditCommands(QList<QAction*>* list) const;
    QAction* getTileSelectorMenuAction(KelvorDockWidget& dock) override;
    bool isTilePage() const override { return true; }

    void updatePageTitle();
    void sendCloseNotice();
    void sendModifiedNotice();
    void sendCloseModifiedNotice();
    bool isEditorModified() const;
    void setDocumentModified();
    bool canRedo() const;
    void redo();

    // Settings, forwarded to the text widget.
    void setTabSize(int size);
    void setLineNumbersVisible(bool on);
    void setCodeFoldingEnabled(bool on);
    void setIndentationGuidesEnabled(bool on);
    void setSyntaxHighlightingEnabled(bool on);
    void setWordWrappingEnabled(bool on);
    void setInlineHelpButtonEnabled(bool on);
    void setCutOrCopyLineAtCursorEnabled(bool on) { cutOrCopyLineAtCursor_ = on; }
    bool lineNumbersVisible() const;
    bool codeFoldingEnabled() const;
    bool indentationGuidesVisible() const;
    bool syntaxHighlightingEnabled() const;
    bool wordWrappingEnabled() const;
    bool cutOrCopyLineAtCursorEnabled() const { return cutOrCopyLineAtCursor_; }
    void setBackground(const QColor& color);
    void styleAll();
    int horizontalScrollPos() const;
    void horizontalScrollToPos(int pos);

    // Files. loadFile reads name into *text (when given); false after the warning "Cannot
    // read file %1:\n%2.". setText replaces the text and empties the undo history.
    static bool loadFile(QString* text, const QString& name);
    void setText(const QString& text);
    void reload();
    // Writes the file when it is missing on disk or the text is modified.
    // save(name) writes name and makes it the page's file; false (after the warning) when it
    // could not be written.
    bool save(const QString& name);
    void rename(const QString& name);
    void importHeaderFile();
    void updateLastModified();
    bool isFileExternallyModified();
    void checkFocusGained();

    // Running and help. execute saves every page, then queues "program call" with the file's
    // path relative to the current directory. runSelection queues the selected lines (command
    // language: each cut where its comment begins; Python: one "python " command, continued
    // lines joined); a selection whose last statement ends with a continuation mark throws
    // Exception. selectLine takes 1-based line and columns (a start column below 1: the whole
    // line; an end column below 1: to the line's end).
    void execute();
    void runSelection();
    void selectLine(int line, int colBegin, int colEnd);
    void scrollToFirstError();
    // Opens the inline-help popup on the caret's command or refreshes the one showing.
    void information(bool redo = false, bool wasTavi = false);
    InfoTreeWidget* infoTreeWidget() const;
    // The status text: "Line L Column C: CTRL+Space for Inline Help; F1 for Help" while the
    // page has the focus, else empty; sent by statusMessageChanged.
    QString statusMessage() const;

    // Editing and navigation. The comment character is "#" on a Python page, else ";".
    // blockCommentSelection puts it before every line the selection touches (the first at
    // the selection's start; a selection ending just after a line end leaves the next line),
    // or at the caret line's start; blockUncommentSelection takes one off each line that
    // starts with it after white space (that line also loses its outer white space). Both
    // paste through the clipboard as one undo step and put the user's clipboard back.
    QChar commentCharacter() const;
    void blockCommentSelection();
    void blockUncommentSelection();
    // Re-indents every line after the first by the nesting level the highlighter stored (the
    // smaller of its own and the line before's; "else", "elseif" and "case" one less; two
    // more after a continued line; none after a line at level 0), tab size blanks a level.
    // Python pages stay as they are.
    void autoFormatFile();
    // Ask for a line ("Go To Line") or a token of the caret line ("Go To Token") and go there.
    void gotoLine();
    void gotoToken();
    // Goes to the 1-based line, clamped to the text's lines.
    void gotoLine(int line);
    // Goes to the 1-based token of the caret line (0 and 1: the first, beyond the last: the
    // last); nothing on a line without tokens. tokenAtCaret: the number of the first token
    // ending at or after the caret, the count + 1 behind them all, 1 without tokens.
    void gotoToken(int token);
    int tokenAtCaret() const;
    // Empties the text (the undo history too).
    void clear();

    // Find and replace through the editor module's one window, whose texts and options are
    // read at every call. find searches from the selection's end (its start backward) and
    // selects the occurrence, wrapping only with wrap and the window's "Wrap"; a miss shows
    // "Can't find the text "T" in the document." in the window. count and replaceAll go
    // through the whole document forward (empty matches of a regular expression are passed
    // over, so neither can loop) and report the number; replace takes the next occurrence
    // from the selection's start; findSelection searches the first 1024 bytes of the
    // selection forward with wrapping, without the window.
    bool find(bool wrap);
    void replace();
    void findSelection();
    // The page that runs these is the window's only listener: connecting disconnects every
    // other page; disconnecting also clears the window's status line.
    void connectToFindReplaceDialog();
    void disconnectFromFindReplaceDialog();
    bool isConnectedToFindReplaceDialog() const { return !findReplaceDialogConnections_.isEmpty(); }
    // The editor module's window; null without the module.
    static FindReplaceDialog* getFindReplaceDialog();

    // Selection and insertion (byte positions).
    QPair<long, long> getSelection() const;
    void setSelection(unsigned long long from, unsigned long long to);
    // At most maxSelection bytes of the selection, as UTF-8 (never a cut character); empty
    // without a selection.
    std::string getSelectedText(int maxSelection) const;
    bool hasSelection() const;
    bool hasColumnarSelection() const;
    bool isCopyAvailable() const { return canCopy(); }
    bool isPasteAvailable() const;
    bool isSelectAllAvailable() const;
    void insertNewline();

    static EditorPage* getLastActive();
    // The page of the file: its cleaned absolute path compared exactly.
    static EditorPage* isFileLoaded(const QString& fullFileName);
    static const QList<EditorPage*>& pageList() { return pageList_; }

    // Test seam: runs on the temporary file after the text is written, before it replaces the
    // target (a test cancels the write there to stand for a failing disk).
    static std::function<void(QSaveFile&)> writeHook_;
    // Test seam: answers the print dialog instead of exec (true: print).
    static std::function<bool(QPrintDialog*)> printRunner_;
    // Test seam: runs the print preview instead of exec (it may ask for the pages).
    static std::function<void(QPrintPreviewDialog*)> previewRunner_;

public Q_SLOTS:
    void modifiedChanged(bool modified) override;
    // The help page of the popup's current entry, else of the line's best match.
    void showHelp(const QString& lineOfText, int cursor = -1);
    void onF1Help();
    void onProcessingNotice(bool processing);
    void updateStatusMessageOnDelay();
    void updateStatusMessage();
    void requestIdle();
    void scintillaCreated() {}
    void copyFullPath();
    void copyFileName();
    void exploreMenu();
    void findNext() { find(true); }
    void count();
    void replaceNext();
    void replaceAll();
    void onDeactivated() { disconnectFromFindReplaceDialog(); }

Q_SIGNALS:
    void closeNotice(const QString& fullPathName, const QString& type);
    void saveNotice(const QString& fullPathName, const QString& type);
    void renameNotice(const QString& oldFullPathName, const QString& newFullPathName,
                      const QString& type);
    void modifiedNotice(const QString& fullPathName, const QString& type);
    void modifiedClosedNotice(const QString& fullPathName, const QString& type);
    void noLongerModifiedNotice(const QString& fullPathName, const QString& type);
    void noLongerModifiedClosedNotice(const QString& fullPathName, const QString& type);
    void statusMessageChanged(const QString& message);
    void requestActionList(QList<QAction*>* list);
    void redoAvailable(bool available);

protected:
    // The bare page for a text widget of the caller's (widget tests): registered, titled, no
    // widget, highlighter or entries.
    explicit EditorPage(const QString& fileName, QWidget* parent = nullptr);
    void hideEvent(QHideEvent* event) override;

    QList<QMetaObject::Connection> findReplaceDialogConnections_;
    kelvor::PageSplitter* splitter_ = nullptr;
    kelvor::ControlPanelEntryTavi* entry_ = nullptr;
    QPointer<kelvor::ControlPanelEntryTavi> localCPESetContainer_;
    QFileInfo fileName_;
    QDateTime lastModified_;
    DataTextEdit* textEdit_ = nullptr;
    ScintaxHighlighter* highlighter_ = nullptr;
    PythonSyntaxHighlighter* pythonHighlighter_ = nullptr;
    bool cutOrCopyLineAtCursor_ = false;
    QPointer<InfoTreeWidget> infoTree_;

private:
    // Enables the page's Execute tool button, when its tool bar shows one.
    void setExecuteEnabled(bool on);

    void registerPage();
    QString askFileName(const QString& caption, bool confirmOverwrite);

    static QList<EditorPage*> pageList_;
    static EditorPage* lastActive_;
};

} // namespace kelvorxd
