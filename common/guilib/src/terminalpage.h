// TerminalPage: the console, the console tab where commands are typed and the engine's answers
// are read. It stacks the output view above the command prompt and routes the program-side
// kernel objects to them: typed lines go to the kernel input object, and the output object's
// text, information, warnings and errors are printed with the prefixes of their line types.
// Warnings above the warning level are listed in the warning dialog; an unexpected error is
// shown in a box (or, in automatic-test mode, appended to the automatic-test log, and the
// program ends with return code -1). The page title names the model state last saved or
// restored (or the results file last imported), the data file running and the state's markers.
//
// Options live in the settings group "Terminal", read by the constructor and written by the
// destructor; the move-lists switch and the line limit go into the project file.
#pragma once

#include "guilib/src/consoletabspage.h"
#include "shared/src/signal.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QAction;

namespace kelvor {
class OptionsDialog;
}

namespace kelvorxd {

class DialogCycleOutput;
class EmbeddedCycleOutput;
class InfoTreeWidget;
class PrintPage;
class Prompt;
class TextOutput;
class WarningDialog;

class TerminalPage : public ConsoleTabsPage, public shared::Connector {
    Q_OBJECT
public:
    // Where normal engine output goes (listings may be paged or moved to a listing tab).
    enum OutputMode { Normal = 0, PaginationDirect = 1, PaginationBuffer = 2, PaginationMove = 3 };

    // A single-shot timer of the cycling display. The page makes its timers through the
    // class-wide factory, so that tests and benchmarks can run them on a clock of their own.
    class Timer {
    public:
        virtual ~Timer() = default;
        // (Re)starts the timer: it fires once, ms from now.
        virtual void start(int ms) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
        void setTimeout(std::function<void()> timeout) { timeout_ = std::move(timeout); }

    protected:
        void fire()
        {
            if (timeout_)
                timeout_();
        }

    private:
        std::function<void()> timeout_;
    };
    using TimerFactory = std::function<std::unique_ptr<Timer>()>;
    // The factory of the pages made from now on; an empty one gives Qt timers.
    static void setTimerFactory(TimerFactory factory);

    static constexpr int cycleUpdateInterval = 100;
    static constexpr int cycleCloseDelay = 1000;

    static const QString typeName_;
    static const QString generalMessage_;
    static TerminalPage* global_;

    // defaultPage: the page becomes the page framework's default page.
    explicit TerminalPage(bool defaultPage);
    ~TerminalPage() override;

    static TerminalPage& instance() { return *global_; }

    // The page's answers.
    QString getTypeName() const override { return typeName_; }
    kelvor::ControlPanelEntry* getEntry() override { return nullptr; }
    // The console module's actions with the title first; empty without the console module.
    QList<QAction*> getToolbarActionList() override;
    void fillToolbarWithWindowTools() override { ConsoleTabsPage::fillToolbarWithWindowTools(); }
    // Ignored without a main window. Active: the console's hint in the status bar (shown again
    // whenever another message ends), the inline-help action enabled, the prompt focused.
    void setActive(bool active) override;
    QString getTabName() const override { return getTypeName(); }
    QString getContextName() const override { return QStringLiteral("Console"); }
    QString getUndoName() const override { return getContextName(); }
    QString getViewDocumentName() const override { return getTypeName(); }
    kelvor::PageSplitter* getMainSplitter() const override { return nullptr; }
    // Saving the model state goes through the console module; without it there is nothing.
    bool save() override;
    bool saveAs() override;
    bool canSave() const override;
    bool canSaveAs() const override;
    bool canDestroy() const override { return false; }
    bool destroyCheck(bool) override { return false; }
    QIcon getActionIcon(PageAction action) const override;
    bool usesOverlay() const override { return true; }
    // The project block: "MoveLists", then "LineLimit" (restored clamped to 1..100).
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, quint64 label) override;

    // Options.
    void setErrorDialog(bool on) { errorDialog_ = on; }
    bool getErrorDialog() const { return errorDialog_; }
    void setWarningDialog(bool on) { warningDialog_ = on; }
    bool getWarningDialog() const { return warningDialog_; }
    void setWarningLevel(uint level) { warningLevel_ = level; }
    uint getWarningLevel() const { return warningLevel_; }
    bool informationOn() const { return information_; }
    bool warningOn() const { return warning_; }
    bool paginationOn() const { return pagination_; }
    void setMoveLists(bool on) { moveList_ = on; }
    bool getMoveLists() const { return moveList_; }
    // Stored clamped to 1..100.
    void setLineLimit(int limit);
    int getLineLimit() const { return lineLimit_; }
    OutputMode getOutputMode() const { return outputMode_; }
    // The Listing tab of the current list; null when there is none or it was closed.
    PrintPage* getPrintPage() const;
    // True between a pause and the key that ends it.
    bool isPaused() const { return paused_; }
    // The Listing tab of the current list, made when none is alive: docked beside the console
    // when there is a main window, and brought to the front.
    void createPrintTab(const QString& label);
    TextOutput* getTextOutput() const { return textOutput_; }
    Prompt* getPrompt() const { return prompt_; }
    QAction* getOptionsAction() const { return optionsAction_; }
    QAction* getInlineHelpAction() const { return inlineHelpAction_; }
    WarningDialog* getWarningDialogBox() const { return warningDialogBox_; }
    EmbeddedCycleOutput* getCycleOutput() const { return cycleOutput_; }
    DialogCycleOutput* getDialogCycleOutput() const { return dialogCycleOutput_; }
    bool getShowCycleDialog() const { return showCycleDialog_; }
    bool isConnectedToGlobals() const { return connectedToGlobals_; }
    bool getDeterministic() const { return deterministic_; }
    bool getUseDeterminism() const { return useDeterminism_; }
    // Data files in the title with their extension.
    void setUsesFileExtension(bool on);

    // The title: the state file's or results file's name, the running data file, the markers.
    void updateTitle();
    // The tool-bar action that shows the title, made on the first call.
    QAction* getTitleAction();

    // The options dialog the action builds is given to the runner instead of being shown
    // when a test sets one.
    static std::function<void(kelvor::OptionsDialog*)> optionsRunner_;

public Q_SLOTS:
    // The console's tabs ("Console" and the listing options), added to any options dialog.
    void onOptionsDialog(kelvor::OptionsDialog* od);
    // An options dialog over the page with the console's tabs and the options help page.
    void onOptionsAction();
    void setInformationOn(bool on) { information_ = on; }
    void setWarningOn(bool on) { warning_ = on; }
    void setPaginationOn(bool on) { pagination_ = on; }

    // Engine output.
    void onOutput(const QString& text);
    void onInformation(const QString& qs);
    void onWarning(const QString& qs, uint level, int line, const QString& source);
    void onError(const QString& qs, int line, const QString& source, bool expected);
    void textOutput(const QString& text);
    void outputWaitNotice(bool show, const QString& message);
    // The list protocol. A list is paged in the console (moveList_ off) or held back and
    // printed when it ends; one that grows past the line limit moves into a Listing tab.
    void onPaginationOn(const QString& name);
    void onPaginationOff();
    void onRecordHeader(bool on);
    void onHeader(const QString& text);
    // Writes the complete lines of qs one at a time, counting them, and pauses when a page is
    // full. Lines after a pause in the same piece wait for the key that ends the pause.
    void paginateOutput(const QString& qs);
    // The pause: the output object is held and the press-any-key line shown until a key.
    void paginationBreak();
    // The key that ends the pause; each page counts from zero again. Escape asks for the
    // command to be interrupted at once, so that the list ends.
    void onKeyPressed(Qt::Key key);
    // Rows that fit into the output view: the page length of listings (not clamped).
    void setVisibleRows(int rows) { lineLimit_ = rows; }

    // The cycling display. Values (mode 2 and 3) reach the display at most once per update
    // interval, the latest ones when the interval ends; the end of a run (mode 4) writes the
    // summary into the console, and the display goes a second later.
    void onCyclingOutputNotice(uint mode, const QStringList& list);
    void sendToCycleOutput(uint mode, const QStringList& list);
    void onTimer();
    void onCloseCyclingTimer();
    void onMakeCyclingDialog();
    void onMakeCyclingEmbedded();
    // Subscribes once to the engine globals' determinism flags; retried while the engine or
    // its globals are missing.
    void connectToGlobals();
    void onDeterminismChanged(bool b);
    void onUseDeterminismChanged(bool b);

    // Title notices.
    void onTitleChanged(const QString& newTitle);
    void onModelReset();
    void onSaveModelState(const QString& fullPathName);
    void onRestoreModelState(const QString& fullPathName);
    void onImportResultFile(const QString& fullPathName);
    void onPushInputItem(const char* type, const QString& name, bool start);
    void onPopInputItem(const char* type, const QString& name);
    void onUnrepeatableChanged();

    void onStatusMessageChanged(const QString& text);

    // The inline-help popup for the prompt's text left of the cursor, in the command tree or,
    // with `wasTavi`, a line starting "@" or "[", or a prompt text holding "tavi", the scripting
    // tree: a popup already open on that tree is reused, one on the other tree replaced in its
    // place and size, else a new one opens 500 by 400 at the prompt's left + 500, top - 400;
    // the matched entries are expanded and the last one made current. Nothing without a main
    // window.
    void information(bool unused = false, bool wasTavi = false);
    void onInlineHelpAction() { information(false, false); }
    InfoTreeWidget* getInfoTree() const { return infoTree_; }

    // The prompt: text inserted at its cursor, the line submitted, the focus.
    void insertText(const QString& t);
    void insertNewline();
    void setFocusOnPrompt();
    // F1 help for the line (its first `cursor` characters when cursor > 0): the reference of
    // the innermost entry of the help tree that the line walks through, or of the tree's first
    // row when it walks through none; "noop" and empty references open nothing. The scripting
    // tree when the line starts with "[" or the prompt text holds "tavi".
    void onShowHelp(const QString& line, int cursor = -1);
    void onF1HelpAction();
    // The output view's selection to the clipboard.
    void onCopyLinked();
    // A follower process of a multi-process run: the prompt shows that the console is
    // inactive and takes no input.
    void onMPIActivated(int proc, int total);

Q_SIGNALS:
    void myReturnPressed(const QString& line);
    void warningSelected(int line, const QString& source);
    void errorOccurred(const QString& message);

protected:
    bool promptIsTavi() const;
    // Text typed in a Listing tab goes on at the prompt: the console comes back to the front
    // and takes the key, so a listing that opened in front never swallows the next command.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A mouse click on the page gives the prompt the focus.
    void focusInEvent(QFocusEvent* event) override;
    // An open popup goes.
    void hideEvent(QHideEvent* event) override;
    // Console entries of the project tree ("console " + command), only from a widget of this
    // program: the drop pushes the first one's command. A drop without entries throws
    // "DropEvent should not happen in TerminalPage".
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void sendToWarningDialog(const QString& message, uint level, int line, const QString& source);
    void onWarningDialogClose();
    void onWarningDialogDestroyed(QObject* dialog);
    // Appends the error to the automatic-test log; false when the log cannot be opened.
    bool appendToAutoTestLog(const QString& message) const;
    // The end-of-cycling summary, written into the output view.
    void writeCycleSummary();
    void readSettings();
    void writeSettings() const;

    Prompt* prompt_ = nullptr;
    TextOutput* textOutput_ = nullptr;
    int lineLimit_ = 30;
    OutputMode outputMode_ = Normal;
    QPointer<PrintPage> printPage_;
    bool headerMode_ = false;
    QString header_;
    QString buffer_;
    int lineCount_ = 0;
    bool errorDialog_ = true;
    bool warningDialog_ = true;
    QString paginationName_;
    QString currentSaveFile_;
    QString currentResultFile_;
    // The title names no state (it starts with "None"): the title action leaves that word out.
    bool titleWithoutState_ = true;
    QStringList dataFiles_;
    bool usesFileExtension_ = false;
    bool moveList_ = true;
    uint32_t warningLevel_ = 0;
    bool information_ = true;
    bool warning_ = true;
    bool pagination_ = true;
    QAction* optionsAction_ = nullptr;
    QAction* titleAction_ = nullptr;
    WarningDialog* warningDialogBox_ = nullptr;
    EmbeddedCycleOutput* cycleOutput_ = nullptr;
    DialogCycleOutput* dialogCycleOutput_ = nullptr;
    QStringList cycleInfo_;
    QStringList cycleHeader_;
    QStringList cycleData_;
    QStringList cycleData2_;
    bool waiting_ = false;
    bool showCycleDialog_ = false;
    std::unique_ptr<Timer> cycleUpdateTimer_;
    std::unique_ptr<Timer> cycleCloseTimer_;
    bool connectedToGlobals_ = false;
    bool deterministic_ = true;
    bool useDeterminism_ = false;
    QAction* inlineHelpAction_ = nullptr;
    InfoTreeWidget* infoTree_ = nullptr;

    // The pause: set from paginationBreak to the key; the rest of a piece of output that
    // came in with the line that filled the page waits in pausedRest_.
    bool paused_ = false;
    QString pausedRest_;
    QMetaObject::Connection statusConnection_;
};

} // namespace kelvorxd
