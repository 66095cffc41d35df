// The State Record pane.
#include "guilib/src/modelstatepage.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/modelstatetext.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/guimodule.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/mainwindow.h"
#include "viewgrund/src/pagesplitter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTextStream>
#include <QtGui/QFocusEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace kelvorxd {

// Fills two stacked views, the record text and the table of input files, from the engine's input
// record and keeps them current. The constructor builds the widgets, connects to the record's
// signals and loads the text and rows; later signals append, replace or remove single lines, while
// a data reset reloads both views. A row's cells hold the recorded name and time, and the
// file-state methods compare these with the disk and the main window's project list to pick an
// icon. Sorting moves rows, so a row number holds only until the next sort.
ModelStatePage* ModelStatePage::global_ = nullptr;

namespace {

const QString background = QStringLiteral("background-color: rgb(222,232,246);");
// The key passed to findInterface, whose result is static_cast to IInputRecord without a check, so
// key and cast must change together. modelstatetext.cpp spells out the same key.
const QString interfaceName = QStringLiteral("N6kelvor12IInputRecordE");

QIcon modelStatePageIcon(const char* normal, const char* active)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(normal), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QString::fromLatin1(active), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

QLabel* modelStateHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral("background-color: rgb(222,232,246);  text-decoration: underline;"));
    label->setContentsMargins(5, 1, 2, 10);
    // The size hint takes in the margins set above; read before setContentsMargins, it would give
    // a height too small for them.
    label->setMinimumHeight(label->sizeHint().height());
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QString absolutePath(const QString& path)
{
    // Resolves a relative name against the process's current directory at the time of the call,
    // without needing the file to exist and without following symbolic links. Rows are matched on
    // this form, so one file reached through two links counts as two.
    return QFileInfo(path).absoluteFilePath();
}

// ItemIsEditable is left out, so a cell given these flags can't be typed into.
constexpr Qt::ItemFlags cellFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

} // namespace

// Picks the unit from the unrounded size, largest unit first, then rounds to `precision` digits.
// With precision 1, 1536 gives "1.5 KB" and 1023 gives "1023"; 1048575 is still below the MB limit
// and gives "1024.0 KB".
QString toFileSize(qint64 size, int precision)
{
    QString text;
    QTextStream stream(&text);
    stream.setRealNumberNotation(QTextStream::FixedNotation);
    stream.setRealNumberPrecision(precision);
    if (size >= 1073741824)
        stream << double(size) / 1073741824.0 << " GB";
    else if (size >= 1048576)
        stream << double(size) / 1048576.0 << " MB";
    else if (size >= 1024)
        stream << double(size) / 1024.0 << " KB";
    else
        stream << size;
    stream.flush();
    return text;
}

// sortItems orders cells through this operator, so times sort as dates and not as their locale
// text. For a cell of another class the cast yields null, and the && stops before dateTime_ is
// read.
bool QTableWidgetTimeItem::operator<(const QTableWidgetItem& other) const
{
    const auto* o = dynamic_cast<const QTableWidgetTimeItem*>(&other);
    return o && dateTime_ < o->dateTime_;
}

// Compares the bytes, not the text shown: "900.0 KB" comes before "1.0 MB", which a comparison of
// the texts would reverse.
bool QTableWidgetInt64Item::operator<(const QTableWidgetItem& other) const
{
    const auto* o = dynamic_cast<const QTableWidgetInt64Item*>(&other);
    return o && size_ < o->size_;
}

// Numeric order keeps 9 before 10, where text order would put "10" first.
bool QTableWidgetUInt32Item::operator<(const QTableWidgetItem& other) const
{
    const auto* o = dynamic_cast<const QTableWidgetUInt32Item*>(&other);
    return o && value_ < o->value_;
}

ModelStatePage::ModelStatePage(QWidget* parent) : ConsoleTabsPage(parent)
{
    // A page made later replaces an earlier one here, which is why the destructor clears the
    // pointer only if it still names the page being deleted.
    global_ = this;
    setObjectName(QStringLiteral("ModelStatePage"));
    setPageTitle(QStringLiteral("State Record"));
    // A separator in the form of an action, so that getToolbarActionList can place it in its list
    // among the other actions.
    separatorAction_ = new QAction(this);
    separatorAction_->setSeparator(true);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    initToolbar();
    if (QToolBar* bar = getToolBar())
        top->addWidget(bar, 0);
    auto* row = new QHBoxLayout();
    top->addLayout(row, 1);
    auto* inner = new QVBoxLayout();
    inner->setContentsMargins(0, 0, 0, 0);
    row->addLayout(inner, 1);

    // The record half.
    auto* recordHalf = new QWidget(this);
    auto* recordBox = new QVBoxLayout(recordHalf);
    recordBox->setContentsMargins(0, 0, 0, 0);
    recordBox->setSpacing(0);
    recordHalf->setStyleSheet(background);
    recordBox->addWidget(modelStateHeading(QStringLiteral("State Record"), recordHalf), 0);
    unrepeatableLabel_ = new QLabel(QStringLiteral("Unrepeatable"), recordHalf);
    QPalette palette = unrepeatableLabel_->palette();
    // Red is set for the active, inactive and disabled groups alike, so the marker doesn't lose
    // its colour when the window loses focus or the label is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setBrush(group, role, QBrush(Qt::red));
    unrepeatableLabel_->setPalette(palette);
    unrepeatableLabel_->setToolTip(
        QStringLiteral("The model state has been marked as unrepeatable.  Replaying the record "
                       "will not necessarily result in duplicating the current state."));
    unrepeatableLabel_->setContentsMargins(5, 1, 2, 3);
    unrepeatableLabel_->setAlignment(Qt::AlignHCenter);
    recordBox->addWidget(unrepeatableLabel_);
    textEdit_ = new ModelStateText(this);
    textEdit_->setStyleSheet(background);
    textEdit_->setReadOnly(true);
    textEdit_->setFocusPolicy(Qt::StrongFocus);
    textEdit_->setFrameShape(QFrame::NoFrame);
    // An explicit minimum overrides the view's own minimum size hint, so the splitter, whose
    // halves can't be collapsed, can still squeeze the view almost to nothing.
    textEdit_->setMinimumHeight(1);
    recordBox->addWidget(textEdit_, 1);
    // Lets eventFilter see the view's focus changes; the table gets the same filter below.
    textEdit_->installEventFilter(this);

    connect(textEdit_, &QPlainTextEdit::copyAvailable, this, &ModelStatePage::copyAvailable);
    connect(textEdit_, &QPlainTextEdit::undoAvailable, this, &ModelStatePage::undoAvailable);
    // Signal to signal: a file the view has just saved is passed on as this page's
    // openFile(QString). qOverload is needed because openFile is also a slot taking a row and a
    // column.
    connect(textEdit_, &ModelStateText::fileCreated, this,
            qOverload<const QString&>(&ModelStatePage::openFile));
    connect(textEdit_, &ModelStateText::focusIn, this, &ModelStatePage::toolBoxPageChanged);
    connect(textEdit_, &ModelStateText::focusOut, this, &ModelStatePage::toolBoxPageChanged);

    // The input-files half.
    auto* filesHalf = new QWidget(this);
    auto* filesBox = new QVBoxLayout(filesHalf);
    filesBox->setContentsMargins(0, 0, 0, 0);
    filesBox->setSpacing(0);
    filesHalf->setStyleSheet(background);
    filesBox->addWidget(modelStateHeading(QStringLiteral("Input Files"), filesHalf), 0);
    tableWidget_ = new QTableWidget(0, 5, filesHalf);
    tableWidget_->setStyleSheet(background);
    tableWidget_->setMinimumHeight(1);
    filesBox->addWidget(tableWidget_, 1);
    QHeaderView* header = tableWidget_->horizontalHeader();
    header->setStyleSheet(QStringLiteral("background-color: rgb(222, 232, 246);"));
    const QStringList titles{QStringLiteral("Order"), QStringLiteral("Name"),
                             QStringLiteral("Role"), QStringLiteral("Date modified"),
                             QStringLiteral("Size")};
    for (int i = 0; i < titles.size(); ++i)
        tableWidget_->setHorizontalHeaderItem(i, new QTableWidgetItem(titles[i]));
    tableWidget_->verticalHeader()->hide();
    header->setSortIndicatorShown(true);
    // The default goes first, since the shares below are taken from the widths it sets. A default
    // of 100 pixels becomes 130, then Size gets 65 and Order and Role 39 each, before the loop
    // widens what is narrower than its header.
    header->setDefaultSectionSize(int(1.3 * header->defaultSectionSize()));
    header->resizeSection(SizeColumn, int(0.5 * header->sectionSize(SizeColumn)));
    header->resizeSection(OrderColumn, int(0.3 * header->sectionSize(OrderColumn)));
    header->resizeSection(RoleColumn, int(0.3 * header->sectionSize(RoleColumn)));
    // No column narrower than its header (with the sort mark), whatever the font.
    for (int i = 0; i < titles.size(); ++i)
        header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
    tableWidget_->setShowGrid(false);
    tableWidget_->setFocusPolicy(Qt::StrongFocus);
    tableWidget_->setFrameShape(QFrame::NoFrame);
    tableWidget_->installEventFilter(this);
    // Goes to the slot overload, which turns the row into a path and emits the signal overload.
    connect(tableWidget_, &QTableWidget::cellDoubleClicked, this,
            qOverload<int, int>(&ModelStatePage::openFile));
    // Connected after the widths are set, so that the sizing above doesn't call onColumnResized.
    connect(header, &QHeaderView::sectionResized, this, &ModelStatePage::onColumnResized);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &ModelStatePage::sortTable);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("color:silver"));
    inner->addWidget(line, 1);
    splitter_ = new kelvor::KelvorSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(2);
    splitter_->addWidget(recordHalf);
    splitter_->addWidget(filesHalf);
    inner->addWidget(splitter_, 1);
    // Focus given to the page goes to the record text at first; eventFilter changes the proxy once
    // a view gains or loses focus.
    setFocusProxy(textEdit_);

    // The engine's record.
    {
        // The claim lasts for this block. updateRecordDisplay makes a claim of its own, so a
        // second one is taken here while the first is held. When the claim fails or the interface
        // isn't found, both views start empty and no record signals are connected.
        ClaimProgram claim;
        auto* record = claim
                           ? static_cast<kelvor::IInputRecord*>(claim->findInterface(interfaceName))
                           : nullptr;
        if (record) {
            record->lineAdded.connect(this, &ModelStatePage::onLineAdded);
            record->inputLineModified.connect(this, &ModelStatePage::onInputLineModified);
            record->inputLineRemoved.connect(this, &ModelStatePage::onInputLineRemoved);
            record->fileAdded.connect(this, &ModelStatePage::onFileAdded);
            record->dataReset.connect(this, &ModelStatePage::onDataReset);
            updateRecordDisplay(qint64(record->getTotalInputLines()));
        }
    }

    // The kernel, the settings and the main window are each optional: one that is null is passed
    // over and its connections aren't made.
    if (GuiKernel* kernel = GuiKernel::instance()) {
        connect(kernel, &GuiKernel::resetModelStateNotice, this, &ModelStatePage::onModelReset);
        connect(kernel, &GuiKernel::saveModelStateNotice, this, &ModelStatePage::onSaveModelState);
        connect(kernel, &GuiKernel::restoreModelStateNotice, this,
                &ModelStatePage::onRestoreModelState);
    }
    if (GuiSettings* settings = GuiSettings::global_) {
        connect(settings, &GuiSettings::unrepeatableChanged, this,
                &ModelStatePage::onUnrepeatableChanged);
        unrepeatableLabel_->setVisible(settings->getUnrepeatable());
    }
    if (kelvor::MainWindow* window = kelvor::MainWindow::global_) {
        connect(window, &kelvor::MainWindow::fileOpened, this, &ModelStatePage::fileOpened);
        connect(window, &kelvor::MainWindow::fileClosed, this, &ModelStatePage::fileClosed);
        connect(window, &kelvor::MainWindow::fileModified, this,
                &ModelStatePage::fileModifiedChanged);
        connect(window, &kelvor::MainWindow::beenModified, this, &ModelStatePage::checkFileState);
    }
}

ModelStatePage::~ModelStatePage()
{
    if (global_ == this)
        global_ = nullptr;
    // The children outlive this part of the pane: the view's focus-out as the pane's widget
    // goes must not reach the pane's slots or its filter.
    textEdit_->removeEventFilter(this);
    tableWidget_->removeEventFilter(this);
    textEdit_->disconnect(this);
    tableWidget_->disconnect(this);
    // The header is a sender of its own, so disconnecting the table doesn't cover the two header
    // connections.
    tableWidget_->horizontalHeader()->disconnect(this);
}

// Makes the view that last gained or lost focus the page's focus proxy, so focus given to the page
// returns to the half last used. The cast holds because the test has already limited obj to the
// two widgets. The event still goes to the base and isn't consumed here.
bool ModelStatePage::eventFilter(QObject* obj, QEvent* event)
{
    if ((obj == textEdit_ || obj == tableWidget_) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocusProxy(static_cast<QWidget*>(obj));
    return ConsoleTabsPage::eventFilter(obj, event);
}

// Lists the actions in toolbar order. Copy and Select All come from the main window and are left
// out when it or they are missing; the rest are made by the record view, apart from the separator,
// which is a member so that repeated calls return the same one.
QList<QAction*> ModelStatePage::getToolbarActionList()
{
    QList<QAction*> list;
    KelvorMainWindow* window = KelvorMainWindow::global_;
    if (window && window->getEditCopyAction())
        list << window->getEditCopyAction();
    list << textEdit_->getCopyAsDataFileAction();
    if (window && window->getEditSelectAllAction())
        list << window->getEditSelectAllAction();
    list << textEdit_->getSelectRemainderAction() << separatorAction_
         << textEdit_->getSaveAllAsRecordAction() << textEdit_->getSaveAllAsDataFileAction();
    return list;
}

// Offers the same actions in the same order, but just while the record text itself has the
// keyboard focus. With the focus in the table, nothing is added.
void ModelStatePage::addToContextToolBar(QToolBar* bar)
{
    if (QApplication::focusWidget() != textEdit_)
        return;
    KelvorMainWindow* window = KelvorMainWindow::global_;
    if (window && window->getEditCopyAction())
        bar->addAction(window->getEditCopyAction());
    bar->addAction(textEdit_->getCopyAsDataFileAction());
    if (window && window->getEditSelectAllAction())
        bar->addAction(window->getEditSelectAllAction());
    bar->addAction(textEdit_->getSelectRemainderAction());
    bar->addSeparator();
    bar->addAction(textEdit_->getSaveAllAsRecordAction());
    bar->addAction(textEdit_->getSaveAllAsDataFileAction());
}

// The menus are refreshed on the periodic call just for the active page, so an inactive one adds
// no menu work.
void ModelStatePage::onPeriodicUpdate()
{
    ConsoleTabsPage::onPeriodicUpdate();
    if (isActive())
        KelvorMainWindow::updateMenus();
}

// The F1 action belongs to the program, so the page listens to it just while active.
// UniqueConnection keeps a repeated setActive(true) from showing the help twice per key press; it
// needs a member function pointer, so a lambda wouldn't do here.
void ModelStatePage::setActive(bool active)
{
    ConsoleTabsPage::setActive(active);
    GuiProgram* program = ProgramAccess::instance();
    QAction* f1 = program ? program->f1HelpAction() : nullptr;
    if (!f1)
        return;
    if (active)
        connect(f1, &QAction::triggered, this, &ModelStatePage::onF1Help, Qt::UniqueConnection);
    else
        disconnect(f1, &QAction::triggered, this, &ModelStatePage::onF1Help);
}

void ModelStatePage::onF1Help()
{
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(QStringLiteral("ui/doc/staterecord_pane/staterecordoverview.html"),
                             QString(), QString());
}

QDockWidget* ModelStatePage::getStartingTab() const
{
    if (QDockWidget* dock =
            kelvor::KelvorDockWidget::getLargest(QStringLiteral("Console"), QString()))
        return dock;
    return kelvor::KelvorDockWidget::getLargest(QString(), QString());
}

void ModelStatePage::copy()
{
    textEdit_->copy();
}

void ModelStatePage::selectAll()
{
    textEdit_->selectAll();
}

bool ModelStatePage::canCopy() const
{
    return textEdit_->textCursor().hasSelection();
}

// An empty QTextDocument already counts one character, its closing paragraph separator, so two is
// the first count with something to select.
bool ModelStatePage::canSelectAll() const
{
    return textEdit_->document()->characterCount() >= 2;
}

// The switch has no default, so an action without a case falls through to the end and gets a null
// icon. Printing keeps the base icon.
QIcon ModelStatePage::getActionIcon(PageAction action) const
{
    switch (action) {
    case SaveAction:
        return modelStatePageIcon(":/Icons/record_save_off.png", ":/Icons/record_save_on.png");
    case SaveAsAction:
        return modelStatePageIcon(":/Icons/record_saveas_off.png", ":/Icons/record_saveas_on.png");
    case RenameAction:
        return modelStatePageIcon(":/Icons/record_rename_off.png", ":/Icons/record_rename_on.png");
    case CloseAction:
        return modelStatePageIcon(":/Icons/record_close_off.png", ":/Icons/record_close_on.png");
    case PrintAction:
        return kelvor::IPage::getActionIcon(action);
    case ExportAction:
        return modelStatePageIcon(":/Icons/record_export_off.png", ":/Icons/record_export_on.png");
    }
    return QIcon();
}

// Replaces the copy icon and leaves the other entries to the base. The static icon is loaded on
// the first request and shared by later calls.
QIcon ModelStatePage::getEditMenuIcon(EditMenuEntry entry) const
{
    if (entry != CopyEntry)
        return kelvor::IPage::getEditMenuIcon(entry);
    static QIcon copyIcon;
    if (copyIcon.isNull())
        copyIcon = modelStatePageIcon(":/Icons/record_copy_off.png", ":/Icons/record_copy_on.png");
    return copyIcon;
}

// Frees the page at once, not through deleteLater, so the caller must not touch it after the call,
// and the page must have been made with new.
void ModelStatePage::close()
{
    delete this;
}

void ModelStatePage::onLineAdded(const QString& line)
{
    textEdit_->addInputLine(line);
}

// index counts record lines from 0 and doubles as the number of the text block; the view ignores
// one outside the lines it holds.
void ModelStatePage::onInputLineModified(int64_t index, const QString& line)
{
    textEdit_->replaceInputLine(index, line);
}

void ModelStatePage::onInputLineRemoved(int64_t index)
{
    textEdit_->removeInputLine(index);
}

// The new row goes to the bottom. setSortingEnabled isn't switched on here, so the row stays put
// while setFileRow fills it, and it takes its sorted place at the next sort.
void ModelStatePage::onFileAdded(const kelvor::IInputRecord::FileData& file)
{
    const int row = tableWidget_->rowCount();
    tableWidget_->setRowCount(row + 1);
    setFileRow(row, file.name_, file.time_, file.size_, file.role_, file.order_);
}

void ModelStatePage::onDataReset(int64_t lines)
{
    updateRecordDisplay(lines);
}

void ModelStatePage::updateRecordDisplay(qint64 maxLines)
{
    textEdit_->clear();
    // clearContents keeps the column titles, which clear would delete along with the cells.
    tableWidget_->clearContents();
    tableWidget_->setRowCount(0);
    if (maxLines < 0)
        return;
    ClaimProgram claim;
    const auto* record =
        claim ? static_cast<const kelvor::IInputRecord*>(claim->findInterface(interfaceName))
              : nullptr;
    if (!record)
        return;
    const uint64_t n = record->getTotalInputLines();
    if (n > 0) {
        // The record is fetched up to its full count and cut afterwards, so a small maxLines
        // doesn't make the fetch any smaller.
        QStringList lines = record->getInputLines(0, n);
        if (qint64(lines.size()) > maxLines)
            lines = lines.mid(0, int(maxLines));
        textEdit_->setRecordLines(lines);
    }
    const kelvor::IInputRecord::FileDataSet files = record->getInputFiles();
    tableWidget_->setRowCount(int(files.size()));
    int row = 0;
    for (const kelvor::IInputRecord::FileData& f : files)
        setFileRow(row++, f.name_, f.time_, f.size_, f.role_, f.order_);
}

// Builds the row's cells, then derives the icon from them. The order matters: queryFileStatus
// reads the name cell's UserRole and the time cell, so both must be in the table before it runs;
// without a time cell isFileModified reports no change and doesn't look at the disk. setItem hands
// each cell to the table, which owns it from then on.
void ModelStatePage::setFileRow(int row, const QString& name, const QDateTime& time,
                                const qint64& size, const QString& role, quint32 order)
{
    auto* nameItem = new QTableWidgetItem(QFileInfo(name).fileName());
    nameItem->setFlags(cellFlags);
    // The cell shows the bare file name; the name as recorded is kept here for opening, matching
    // and disk checks.
    nameItem->setData(Qt::UserRole, name);
    tableWidget_->setItem(row, NameColumn, nameItem);
    setRowTime(row, time);
    setRowSize(row, size);
    tableWidget_->setItem(row, RoleColumn, new QTableWidgetItem(role));
    setRowOrder(row, order);
    const QString path = absolutePath(name);
    setFileIcon(path, queryFileStatus(path, row), row, nameItem);
    tableWidget_->resizeRowToContents(row);
}

// The text follows the default locale, while the item keeps the exact QDateTime for sorting and
// for isFileModified.
void ModelStatePage::setRowTime(int row, const QDateTime& time)
{
    auto* item = new QTableWidgetTimeItem(QLocale().toString(time, QLocale::ShortFormat), time);
    item->setFlags(cellFlags);
    tableWidget_->setItem(row, TimeColumn, item);
}

// A size of 1536 shows as "1.5 KB" but is sorted as 1536.
void ModelStatePage::setRowSize(int row, const qint64& size)
{
    auto* item = new QTableWidgetInt64Item(toFileSize(size, 1), size);
    item->setFlags(cellFlags);
    item->setData(Qt::TextAlignmentRole, 2);
    tableWidget_->setItem(row, SizeColumn, item);
}

void ModelStatePage::setRowOrder(int row, quint32 order)
{
    auto* item = new QTableWidgetUInt32Item(QString::number(order), order);
    item->setFlags(cellFlags);
    item->setData(Qt::TextAlignmentRole, 2);
    tableWidget_->setItem(row, OrderColumn, item);
}

// Takes the name cell itself or, with item null, a row, where -1 means that the path is looked up.
// A path that isn't in the table ends here without effect, so file signals about unrelated files
// change nothing.
void ModelStatePage::setFileIcon(const QString& path, FileState state, int row,
                                 QTableWidgetItem* item)
{
    if (!item) {
        if (row == -1)
            row = getRowNumber(path);
        if (row < 0)
            return;
        item = tableWidget_->item(row, NameColumn);
        if (!item)
            return;
    }
    struct Look {
        const char* icon;
        const char* suffix;
    };
    // Indexed by FileState, so the entries must keep the enum's order: eClosedNomod is 2 and gives
    // item_closed.png with " -- Closed".
    static const Look looks[] = {
        {":/Icons/item_saved.png", " -- Opened"},
        {":/Icons/item_open_mod.png", " -- Opened, Modified"},
        {":/Icons/item_closed.png", " -- Closed"},
        {":/Icons/item_closed_mod.png", " -- Closed, Modified"},
        {":/Icons/item_broken.png", " -- Closed, Missing"},
    };
    // A state beyond the array sets the bare path as the tooltip and leaves the icon as it was.
    if (unsigned(state) >= std::size(looks)) {
        item->setToolTip(path);
        return;
    }
    const Look& look = looks[unsigned(state)];
    item->setData(Qt::DecorationRole, QIcon(QString::fromLatin1(look.icon)));
    item->setToolTip(path + QLatin1String(look.suffix));
}

// Merges what the project list says with what the disk says. Missing beats the rest; otherwise
// open or closed is combined with modified. An Opened entry whose disk time has changed gives
// eOpenMod, while an open file gone from the disk gives eClosedMissing. The row is a hint, checked
// before use.
ModelStatePage::FileState ModelStatePage::queryFileStatus(const QString& path, int row)
{
    bool open = false;
    bool modified = false;
    bool missing = false;
    if (KelvorMainWindow* window = KelvorMainWindow::global_) {
        const kelvor::FileDataList entries = window->getProjectFileList();
        // One path can have several entries, which follow one another from constFind on. Their
        // flags add up, so Opened in one and Modified in another count as open and modified.
        for (auto it = entries.constFind(path); it != entries.constEnd() && it.key() == path;
             ++it) {
            switch (it.value().state_) {
            case kelvor::FileData::Opened:
                open = true;
                break;
            case kelvor::FileData::Modified:
                open = true;
                modified = true;
                break;
            case kelvor::FileData::Missing:
                missing = true;
                break;
            case kelvor::FileData::ClosedModified:
                modified = true;
                break;
            case kelvor::FileData::None:
            case kelvor::FileData::Closed:
                break;
            }
        }
    }
    const QTableWidgetItem* nameItem = row >= 0 ? tableWidget_->item(row, NameColumn) : nullptr;
    const QString absolute = absolutePath(path);
    // The hint may be -1 or point at another file's row, so it is kept only if that row's file is
    // this path.
    if (!nameItem || absolutePath(nameItem->data(Qt::UserRole).toString()) != absolute)
        row = getRowNumber(path);
    bool gone = false;
    // The call must stand left of the ||: with modified tested first, a true value would skip it,
    // and gone would stay false for a deleted file.
    if (row >= 0)
        modified = isFileModified(row, &gone) || modified;
    // A file no project list names is missing only when the disk says so.
    if (gone || missing)
        return eClosedMissing;
    if (open)
        return modified ? eOpenMod : eOpenNomod;
    return modified ? eClosedMod : eClosedNomod;
}

// missing must not be null. A row that lacks its name or time cell is reported as unchanged and
// not missing.
bool ModelStatePage::isFileModified(int row, bool* missing) const
{
    *missing = false;
    const auto* timeItem =
        dynamic_cast<const QTableWidgetTimeItem*>(tableWidget_->item(row, TimeColumn));
    const QTableWidgetItem* nameItem = tableWidget_->item(row, NameColumn);
    if (!timeItem || !nameItem)
        return false;
    const QFileInfo info(nameItem->data(Qt::UserRole).toString());
    if (!info.exists()) {
        *missing = true;
        return false;
    }
    const QDateTime disk = info.lastModified();
    // In effect the whole seconds decide: 12:00:05.100 against 12:00:05.900 is unchanged,
    // 12:00:05.900 against 12:00:06.100 is changed. A disk time older than the recorded one counts
    // as changed too.
    return disk != timeItem->dateTime_ &&
           disk.toSecsSinceEpoch() != timeItem->dateTime_.toSecsSinceEpoch();
}

// Walks the rows in their present sort order and compares case-sensitively. If a file is listed
// twice, the upper row is found, and which one that is can change with a sort.
int ModelStatePage::getRowNumber(const QString& path) const
{
    const QString absolute = absolutePath(path);
    for (int row = 0; row < tableWidget_->rowCount(); ++row) {
        const QTableWidgetItem* item = tableWidget_->item(row, NameColumn);
        if (item && absolutePath(item->data(Qt::UserRole).toString()) == absolute)
            return row;
    }
    return -1;
}

void ModelStatePage::fileOpened(const QString& path)
{
    fileModifiedChanged(path);
}

// The row isn't known here, so -1 and null make both calls find it from the path.
void ModelStatePage::fileModifiedChanged(const QString& path)
{
    setFileIcon(path, queryFileStatus(path, -1), -1, nullptr);
}

// Judges by the disk alone and doesn't ask the project list, so an entry still marked open there
// can't give the closing file an open icon.
void ModelStatePage::fileClosed(const QString& path)
{
    const int row = getRowNumber(path);
    if (row < 0)
        return;
    bool gone = false;
    const bool modified = isFileModified(row, &gone);
    const FileState state = gone ? eClosedMissing : (modified ? eClosedMod : eClosedNomod);
    setFileIcon(path, state, row, tableWidget_->item(row, NameColumn));
}

// Goes by row and not by path, so a file listed twice gets both its icons updated, which a lookup
// by path wouldn't do.
void ModelStatePage::checkFileState()
{
    for (int row = 0; row < tableWidget_->rowCount(); ++row) {
        QTableWidgetItem* item = tableWidget_->item(row, NameColumn);
        if (!item)
            continue;
        const QString path = absolutePath(item->data(Qt::UserRole).toString());
        setFileIcon(path, queryFileStatus(path, row), row, item);
    }
}

// Called as the record text gains or loses focus; tells the main window again that this page is
// activated, provided it is the active one.
void ModelStatePage::toolBoxPageChanged()
{
    if (kelvor::IPage::getActivePage() == this)
        if (KelvorMainWindow* window = KelvorMainWindow::global_)
            window->onPageActivated(this);
}

// Runs when the header's sort indicator changes. sortItems sets that indicator itself and can
// raise the same signal again; the flag stops the nested call. Being static, it is shared between
// pages, which works because widgets live in one thread.
void ModelStatePage::sortTable(int column, Qt::SortOrder order)
{
    static bool sorting = false;
    if (sorting)
        return;
    sorting = true;
    if (tableWidget_->horizontalHeader()->isSortIndicatorShown())
        tableWidget_->sortItems(column, order);
    sorting = false;
}

// A double click on any cell of the row opens its file, so the column is ignored.
void ModelStatePage::openFile(int row, int column)
{
    Q_UNUSED(column)
    const QTableWidgetItem* item = tableWidget_->item(row, NameColumn);
    if (!item)
        return;
    // The QString argument selects the signal overload, not this slot.
    Q_EMIT openFile(absolutePath(item->data(Qt::UserRole).toString()));
}

void ModelStatePage::onModelReset()
{
    currentSaveFile_.clear();
    updateTitle();
}

void ModelStatePage::onSaveModelState(const QString& path)
{
    currentSaveFile_ = path;
    updateTitle();
}

void ModelStatePage::onRestoreModelState(const QString& path)
{
    currentSaveFile_ = path;
    updateTitle();
}

// A new column width can change how the cell text wraps, so the row heights are computed again.
void ModelStatePage::onColumnResized()
{
    tableWidget_->resizeRowsToContents();
}

void ModelStatePage::onUnrepeatableChanged(bool on)
{
    unrepeatableLabel_->setVisible(on);
}

// completeBaseName drops the directory and the last suffix: "runs/beam.v2.sav" gives "State
// Record: beam.v2". An empty name, as after a model reset, gives the plain title.
void ModelStatePage::updateTitle()
{
    if (currentSaveFile_.isEmpty())
        setPageTitle(QStringLiteral("State Record"));
    else
        setPageTitle(QStringLiteral("State Record: ") +
                     QFileInfo(currentSaveFile_).completeBaseName());
}

} // namespace kelvorxd
