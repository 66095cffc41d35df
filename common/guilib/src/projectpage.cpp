// The project pane.
#include "guilib/src/projectpage.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/moduleservices.h"
#include "guilib/src/projecttreewidget.h"
#include "guilib/src/searchoverflowwidget.h"

#include "guiengine/src/guiprogram.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/ikernelbase.h"
#include "shared/src/settings.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/filelistmodel.h"
#include "viewgrund/src/kelvordockwidget.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QResizeEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <memory>

namespace kelvorxd {

// Builds the project pane and ties the tree, its refresh and the file tools together. The
// constructor creates the tree with its filter and status rows only when the application asks for
// the object tree, so most tree code starts by testing ntv_. Periodic ticks, engine cycling
// notices and the two status buttons all lead to onMyPeriodicUpdate, which fills the model. User
// actions and the end of a paused cycle then call filterTree, which decides which rows stay
// visible. The flag updating_ keeps refreshes from nesting, while the model's pause flag,
// cyclePause_ and updateAnyway_ decide whether a tick does any work. The file tools keep no target
// of their own: they act on the selection of whichever file-list view has the focus.
ProjectPage* ProjectPage::global_ = nullptr;
std::function<qint64()> ProjectPage::clock_;

namespace {

const QString butStyle = QStringLiteral(
    "QPushButton{border: none;border-width: 0px;} QPushButton:hover{background-color: white;} "
    "QPushButton:hover:pressed{background-color: rgb(220,220,220);}");
const QString noBorder =
    QStringLiteral("QPushButton{border: none;border-width: 0px;min-width: 0px;text-align: left;}");
const QString pauseTip = QStringLiteral("Pause automatic refresh of Model State and Program Settings");
const QString resumeTip = QStringLiteral("Resume automatic refresh");
const QString inactive = QStringLiteral("Last Refresh: Inactive (not cycling)");

// The caller owns the returned object, which is already inside its group, so the keys are used
// without a prefix. The constructor reads through it and the destructor writes the same keys, so a
// renamed key must change in both.
std::unique_ptr<QSettings> pageSettings()
{
    auto settings = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    settings->beginGroup(QStringLiteral("new project"));
    return settings;
}

// The icon of the resource, or the style's icon of that kind while the resource has none, so
// that the button is never blank.
QIcon iconOf(const QString& resource, QStyle::StandardPixmap fallback)
{
    return QFile::exists(resource) ? QIcon(resource) : QApplication::style()->standardIcon(fallback);
}

// A size of 0 leaves the button at its natural size, as the two status-row buttons use it; a
// positive size makes it a fixed square.
QPushButton* iconButton(const QIcon& icon, const QString& tip, int size, QWidget* parent)
{
    auto* b = new QPushButton(icon, QString(), parent);
    if (size > 0)
        b->setFixedSize(size, size);
    b->setContentsMargins(0, 0, 0, 0);
    b->setStyleSheet(butStyle);
    b->setToolTip(tip);
    return b;
}

QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: silver"));
    return line;
}

// The row name of a text: the text before the character in front of its first colon.
QString rowName(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    return colon > 0 ? text.left(colon - 1) : text;
}

// Follows first children downwards; a node without children is its own first leaf. The node must
// not be null.
ProjectTreeItem* firstLeaf(ProjectTreeItem* node)
{
    while (node->childCount() > 0)
        node = node->child(0);
    return node;
}

} // namespace

// model_ and checkList_ are members that are also given this page as parent. Members are destroyed
// before the QWidget base deletes its remaining children, so neither is deleted twice.
ProjectPage::ProjectPage(QWidget* parent)
    : Page(parent), model_(this), checkList_(QStringLiteral("Show"), this)
{
    // The page constructed last becomes the global one; the destructor therefore clears the
    // pointer only if it still names the page being destroyed.
    global_ = this;
    setPageTitle(QStringLiteral("Project"));
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    setAcceptDrops(false);
    // Without the object tree, ntv_ stays null and so do the filter edit, the labels and the
    // status buttons. They are all made on the same condition, so code that has found ntv_ set may
    // use them once construction is over.
    const bool useTree = kelvor::Application::global_ && kelvor::Application::global_->useObjectTree();
    if (useTree) {
        ntv_ = new ProjectTreeWidget(&model_, this);
        ntv_->setWindowFlags(Qt::Widget);
        ntv_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        ntv_->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { width: 20px; } QScrollBar::add-line:vertical, "
            "QScrollBar::sub-line:vertical { height: 0px; } QScrollBar::add-page:vertical, "
            "QScrollBar::sub-page:vertical { height: 0px; } QFrame { border: 0; }"));
        auto* top = new QHBoxLayout;
        top->setSpacing(5);
        checkList_.setStyleSheet(QStringLiteral("min-width: 70;"));
        top->addWidget(&checkList_);
        top->addSpacing(5);
        auto* filterButton = iconButton(iconOf(QStringLiteral(":/Icons/filter.svg"), QStyle::SP_FileDialogContentsView), QStringLiteral("Filter"), 15, this);
        top->addWidget(filterButton);
        top->addSpacing(2);
        filterEdit_ = new QLineEdit(this);
        // Both limits are measured from sample texts in the page's font, so the field grows and
        // shrinks with the font rather than having a fixed pixel width.
        filterEdit_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("ball ")));
        filterEdit_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("ball property attribute")));
        filterEdit_->setStyleSheet(QStringLiteral("min-width: 0;"));
        top->addWidget(filterEdit_);
        top->addStretch();
        auto* options = iconButton(iconOf(QStringLiteral(":/Icons/settings.svg"), QStyle::SP_FileDialogDetailedView), QStringLiteral("Object Tree Options"), 18, this);
        top->addWidget(options);
        top->addSpacing(5);
        auto* help = iconButton(iconOf(QStringLiteral(":/Icons/help.svg"), QStyle::SP_DialogHelpButton), QStringLiteral("Contextual Help"), 18, this);
        top->addWidget(help);
        top->addSpacing(5);

        // Read before the controls are connected, so the first tick already sees the stored
        // options. Each of the three defaults to true when nothing has been stored yet.
        const auto settings = pageSettings();
        cyclePause_ = settings->value(QStringLiteral("project cycle pause"), true).toBool();
        copyView_ = settings->value(QStringLiteral("project copy view"), true).toBool();
        ntv_->doubleClick(settings->value(QStringLiteral("project double click"), true).toBool());

        // These names are also data: onMyPeriodicUpdate looks for "Model State", "Program
        // Settings" and "Watch" among the checked values, and filterTree finds a section by
        // searching its row text for the value. A name changed here has to change there too. The
        // items are added before globalCheckStateChanged is connected, so adding them starts no
        // refresh.
        checkList_.addCheckItem(QStringLiteral("Project"), QStringLiteral("Project"), Qt::Checked);
        checkList_.addCheckItem(QStringLiteral("Model"), QStringLiteral("Model State"), Qt::Checked);
        checkList_.addCheckItem(QStringLiteral("Program"), QStringLiteral("Program Settings"), Qt::Checked);
        checkList_.addCheckItem(QStringLiteral("Watch"), QStringLiteral("Watch"), Qt::Checked);
        // Filters again once a project has been restored, since the rows and check marks may
        // differ from those the last filter pass saw.
        if (KelvorMainWindow* window = KelvorMainWindow::instance())
            connect(window, &KelvorMainWindow::restoreProjectComplete, this, [this] { filterTree(); });
        connect(filterButton, &QPushButton::clicked, this, [this] { filterTree(); });
        connect(filterEdit_, &QLineEdit::returnPressed, this, [this] { filterTree(); });
        connect(options, &QPushButton::clicked, this, &ProjectPage::optionsRequested);
        connect(help, &QPushButton::clicked, this, [] {
            if (kelvor::Application* app = kelvor::Application::global_)
                app->showContextHelp(QStringLiteral("common/docproject/source/manual/program_guide/"
                                                    "mechanics/configuration/objectspanel.html"),
                                     QString(), QString());
        });
        pageLayout->addSpacing(5);
        pageLayout->addLayout(top);
        pageLayout->addSpacing(5);
        pageLayout->addWidget(rule(this));
        pageLayout->addSpacing(10);
        // The saved expansion is applied when the model asks for it rather than when setExpanded
        // stores it, because the names can only be matched against rows that exist.
        connect(&model_, &ProjectTreeModel::doResolveExpanded, this, [this] { resolveExpanded(false); });
        connect(&model_, &ProjectTreeModel::clearSelection, ntv_, &QTreeView::clearSelection);
        if (kelvor::Application* app = kelvor::Application::global_)
            connect(app, &kelvor::Application::periodicUpdate, this, &ProjectPage::onMyPeriodicUpdate);
        // Both the kernel and its base interface may be absent; the page then simply gets no
        // cycling notices, and cycling_ stays false.
        if (kelvor::IKernel* kernel = model_.kernel())
            if (kelvor::IKernelBase* base = kernel->getIKernelBase())
                base->cyclingChangeNotice.connect(this, &ProjectPage::engineCycling);
        expandAllChildren(&model_, model_.projectItem(), ntv_);
        // Plot drags read the page's copy-view option.
        ProjectTreeModel::copyViewSource_ = [] { return !global_ || global_->copyView_; };
    }
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    auto* content = new QWidget(this);
    // enableToolbarItems reads layout_ without a null test, so the layout has to exist before the
    // tool bar is set up below.
    layout_ = new QHBoxLayout(content);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    tabs->addWidget(content, 1);
    pageLayout->addLayout(tabs, 1);
    initToolbar();
    setFocusPolicy(Qt::StrongFocus);
    // A page without the tree ends here, with only the tool bar and the area that addTab fills.
    if (!ntv_)
        return;
    addTab(ntv_, QStringLiteral("Tree"));
    // A change of the check marks during a refresh only marks the model as changed, because a
    // nested refresh is not allowed. Otherwise the data is fetched first and filtered afterwards,
    // so that rows of a newly checked section are there to be shown.
    connect(&checkList_, &CheckList::globalCheckStateChanged, this, [this] {
        model_.changed(true);
        if (!updating_) {
            onMyPeriodicUpdate();
            filterTree();
        }
    });
    pageLayout->addSpacing(5);
    pageLayout->addWidget(rule(this));
    pageLayout->addSpacing(5);
    auto* status = new QHBoxLayout;
    status->addSpacing(2);
    lastLabel_ = new QPushButton(inactive, this);
    lastLabel_->setStyleSheet(noBorder);
    lastLabel_->setContentsMargins(0, 0, 0, 0);
    status->addWidget(lastLabel_);
    status->addSpacing(2);
    howLongLabel_ = new QPushButton(QStringLiteral("Refresh Time: 0 s"), this);
    howLongLabel_->setStyleSheet(noBorder);
    howLongLabel_->setContentsMargins(0, 0, 0, 0);
    // Stays hidden until a refresh takes long enough to be worth showing; onMyPeriodicUpdate
    // decides that.
    howLongLabel_->hide();
    status->addWidget(howLongLabel_);
    status->addStretch();
    status->addSpacing(2);
    refreshButton_ = iconButton(iconOf(QStringLiteral(":/Icons/plotrefresh.svg"), QStyle::SP_BrowserReload), QStringLiteral("Manual refresh"), 0, this);
    status->addWidget(refreshButton_);
    status->addSpacing(2);
    pauseButton_ = iconButton(iconOf(QStringLiteral(":/Icons/pause.svg"), QStyle::SP_MediaPause), pauseTip, 0, this);
    status->addWidget(pauseButton_);
    pageLayout->addLayout(status);
    pageLayout->addSpacing(5);
    connect(refreshButton_, &QPushButton::clicked, this, &ProjectPage::onRefreshButton);
    connect(pauseButton_, &QPushButton::clicked, this, &ProjectPage::onPauseButton);
}

ProjectPage::~ProjectPage()
{
    const auto settings = pageSettings();
    settings->setValue(QStringLiteral("project cycle pause"), cyclePause_);
    settings->setValue(QStringLiteral("project copy view"), copyView_);
    // The double-click option is held by the tree widget, so without a tree there is nothing to
    // save and the stored value is left alone.
    if (ntv_)
        settings->setValue(QStringLiteral("project double click"), ntv_->doubleClick());
    // The copy-view hook reads through global_, so the two are cleared together, and only by the
    // page that is still the global one.
    if (global_ == this) {
        global_ = nullptr;
        ProjectTreeModel::copyViewSource_ = nullptr;
    }
}

void ProjectPage::registerModel(kelvor::FileListModel* model, const QString& name)
{
    model_.registerModel(model, name);
}

// The view becomes a child of the content widget inside the tab row and is owned by it from then
// on. A null widget is ignored, and the name serves only to decide visibility.
void ProjectPage::addTab(QWidget* widget, const QString& name)
{
    if (!widget)
        return;
    widget->setParent(layout_->parentWidget());
    layout_->addWidget(widget);
    // QWidget::setParent hides the widget, so visibility has to be set explicitly, after the
    // reparenting.
    widget->setVisible(!name.endsWith(QLatin1String("Sets")));
    clearMouseWheelFocusPolicy(widget);
    // The file tools find their list through the focus widget, so a click on a view has to give it
    // the focus.
    widget->setFocusPolicy(Qt::ClickFocus);
}

// A pane taller than it is wide stacks its views from top to bottom; otherwise, a square one
// included, they stand side by side.
void ProjectPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    layout_->setDirection(width() < height() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// The old F1 connection is dropped before a new one is made, so repeated activation leaves a
// single connection and an inactive page does not answer F1. Disconnecting an empty handle is
// harmless, which covers the first call.
void ProjectPage::setActive(bool active)
{
    Page::setActive(active);
    QAction* f1 = GuiProgram::global_ ? GuiProgram::global_->f1HelpAction() : nullptr;
    QObject::disconnect(f1_);
    if (active && f1)
        f1_ = connect(f1, &QAction::triggered, this, &ProjectPage::onF1Help, Qt::UniqueConnection);
}

void ProjectPage::onF1Help()
{
    if (ntv_)
        ntv_->processF1();
}

// Does nothing while the page is not inside a dock.
void ProjectPage::onProjectPage()
{
    kelvor::KelvorDockWidget* dock = getKelvorDock();
    if (!dock)
        return;
    dock->show();
    dock->raise();
    activate();
    raise();
}

// --- refresh ---

qint64 ProjectPage::elapsed() const
{
    const qint64 now = clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
    return now - clockStart_;
}

void ProjectPage::restartClock()
{
    clockStart_ = clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
    clockStarted_ = true;
}

// Changes only the button, which offers the opposite action, resuming. Callers set the model's
// pause flag themselves.
void ProjectPage::showPaused()
{
    pauseButton_->setIcon(iconOf(QStringLiteral(":/Icons/unpause.svg"), QStyle::SP_MediaPlay));
    pauseButton_->setToolTip(resumeTip);
}

void ProjectPage::showRunning()
{
    pauseButton_->setIcon(iconOf(QStringLiteral(":/Icons/pause.svg"), QStyle::SP_MediaPause));
    pauseButton_->setToolTip(pauseTip);
}

// One refresh tick. It leaves early when the model is paused, when cycling has to pause it, or
// when a skip was requested; otherwise it asks the model for the checked sections and updates the
// labels. Each exit after updating_ is set must clear it again, or later ticks would return at the
// first test.
void ProjectPage::onMyPeriodicUpdate()
{
    // Never nested, and never while the tree's context menu runs: its entries refer to rows.
    if (updating_ || !ntv_ || ntv_->menuOpen())
        return;
    updating_ = true;
    if (!clockStarted_)
        restartClock();
    if (model_.pause()) {
        lastLabel_->setText(QStringLiteral("Last Refresh: Paused"));
        updating_ = false;
        return;
    }
    // The first tick that finds the engine cycling with the pause option on pauses the model
    // itself; later ticks then stop at the test above and show "Paused". updateAnyway_ is the
    // user's override, set by resuming with the pause button.
    if (cycling_ && cyclePause_ && !updateAnyway_) {
        showPaused();
        model_.pause(true);
        ntv_->viewport()->update();
        updating_ = false;
        return;
    }
    if (IProjectGuiCommands* project = IProjectGuiCommands::global_)
        if (project->takeSkipTreeUpdate()) {
            updating_ = false;
            return;
        }
    try {
        // The clock serves two purposes. Restarted here, it times this refresh; if nothing was
        // refreshed, the kept start is put back so that it still measures the age of the last
        // refresh.
        const qint64 kept = clockStart_;
        restartClock();
        const QStringList shown = checkList_.checked();
        const bool refreshed =
            model_.onPeriodicUpdate(shown.contains(QStringLiteral("Model State")),
                                    shown.contains(QStringLiteral("Program Settings")),
                                    shown.contains(QStringLiteral("Watch")), ntv_)
                .first;
        // With the last start at 10000 ms and a tick at 12300 ms that refreshes nothing, the start
        // goes back to 10000, the elapsed time is 2300 ms, and rounding up gives "3 s ago".
        // Without a kernel, or outside a cycle, the age is replaced by the inactive text.
        if (!refreshed) {
            clockStart_ = kept;
            kelvor::IKernel* kernel = model_.kernel();
            if (!kernel || !kernel->getInCycle())
                lastLabel_->setText(inactive);
            else
                lastLabel_->setText(QStringLiteral("Last Refresh: ") +
                                    QString::number(std::ceil(double(elapsed()) / 1000.0), 'g', 6) +
                                    QStringLiteral(" s ago"));
        } else {
            // Rounded up to whole seconds: 2000 ms gives 2 and hides the label, 2001 ms gives 3
            // and shows it in orange, and 5001 ms gives 6 and shows it in red.
            const int n = int(std::ceil(double(elapsed()) / 1000.0));
            if (n <= 2) {
                howLongLabel_->hide();
            } else {
                howLongLabel_->setText(QStringLiteral("Refresh Time: %1 s").arg(n));
                howLongLabel_->setStyleSheet(n <= 5 ? QStringLiteral("QPushButton {color: orange;}")
                                                    : QStringLiteral("QPushButton {color: red;}"));
                howLongLabel_->show();
            }
        }
    } catch (...) {
        // A failed read of the engine leaves the tree as it is; the next tick tries again.
    }
    // The catch above swallows the exception so that control still reaches this reset; otherwise
    // one failed read would block all later refreshes.
    updating_ = false;
}

// Told by the kernel when cycling starts or stops. A start restarts the clock, so the age shown
// counts from there, and with the pause option on it pauses the model at once instead of waiting
// for a tick.
void ProjectPage::engineCycling(bool cycling)
{
    if (!ntv_)
        return;
    if (cycling) {
        cycling_ = true;
        restartClock();
        if (cyclePause_) {
            showPaused();
            model_.pause(true);
            // An override from an earlier cycle does not carry over: each start with the pause
            // option on begins paused.
            updateAnyway_ = false;
            ntv_->viewport()->update();
        }
        return;
    }
    cycling_ = false;
    if (!cyclePause_)
        return;
    // With the pause option on, the end of cycling lifts any pause, including one the user set by
    // button. The model is marked changed before the refresh, so that the state left by the cycle
    // is fetched.
    model_.pause(false);
    showRunning();
    model_.changed(true);
    if (!updating_) {
        onMyPeriodicUpdate();
        filterTree();
    }
}

// Runs one refresh even while paused. Marking the model changed comes before the updating_ test,
// so a click during a running refresh is not lost: the mark stays for a later tick.
void ProjectPage::onRefreshButton()
{
    if (model_.restore())
        return;
    model_.changed(true);
    if (updating_)
        return;
    // Both reasons to stop in onMyPeriodicUpdate are lifted for this one call and put back
    // afterwards. Clearing only the model's flag would not do: during a cycle the tick would see
    // cyclePause_ and pause the model again.
    const bool pause = model_.pause();
    const bool cyclePause = cyclePause_;
    model_.pause(false);
    cyclePause_ = false;
    onMyPeriodicUpdate();
    model_.pause(pause);
    cyclePause_ = cyclePause;
    filterTree();
}

// Flips the model's pause flag, then acts on the new value. It is connected only when the tree
// exists, so it uses ntv_ without a test.
void ProjectPage::onPauseButton()
{
    if (updating_ || model_.restore())
        return;
    model_.pause(!model_.pause());
    if (!model_.pause()) {
        showRunning();
        model_.changed(true);
        // Set before the refresh, because during a cycle with the pause option on the tick would
        // otherwise pause the model again straight away.
        updateAnyway_ = true;
        onMyPeriodicUpdate();
        filterTree();
    } else {
        showPaused();
        updateAnyway_ = false;
        ntv_->viewport()->update();
    }
}

// --- filter, expansion, watches ---

void ProjectPage::filterTree()
{
    if (!ntv_)
        return;
    ProjectTreeItem* root = model_.rootItem();
    // The sections are the even children of the root, 0, 2, 4 and 6; the odd ones between them are
    // the separators. A new section therefore has to keep this spacing.
    ProjectTreeItem* sections[4] = {root->child(0), root->child(2), root->child(4), root->child(6)};
    const auto setHidden = [this](ProjectTreeItem* node, bool hide) {
        ntv_->setRowHidden(node->childNumber(), model_.indexOf(node->parent()), hide);
    };
    // Takes the first section, in tree order, whose row text contains the value, so the row may
    // carry more text than the check item.
    const auto sectionOf = [&sections](const QString& value) -> ProjectTreeItem* {
        for (ProjectTreeItem* s : sections)
            if (s && s->data(0).toString().contains(value))
                return s;
        return nullptr;
    };
    // Shows or hides the rows of a section and the separator after it.
    const auto pass = [&](ProjectTreeItem* section, bool hide) {
        ProjectTreeItem* leaf = section->childCount() > 0 ? firstLeaf(section) : nextLeaf(section);
        for (; leaf; leaf = nextLeaf(leaf)) {
            const bool inside = leaf != section && [&] {
                for (ProjectTreeItem* p = leaf->parent(); p; p = p->parent())
                    if (p == section)
                        return true;
                return false;
            }();
            for (ProjectTreeItem* p = leaf; p && p != section && p != root; p = p->parent())
                setHidden(p, hide);
            if (!inside)
                break;
        }
        setHidden(section, hide);
    };
    for (const QString& value : checkList_.checked())
        if (ProjectTreeItem* s = sectionOf(value))
            pass(s, false);
    QStandardItemModel* checks = checkList_.checkModel();
    // Row 0 of the check model is passed over, here as in resolveExpanded. A partly checked item
    // has a nonzero state and counts as shown; an item without a readable state is hidden.
    for (int r = 1; r < checks->rowCount(); ++r) {
        bool ok = false;
        const int state = checks->item(r)->data(Qt::CheckStateRole).toInt(&ok);
        if (ok && state != 0)
            continue;
        if (ProjectTreeItem* s = sectionOf(checks->item(r)->data(Qt::UserRole + 1).toString()))
            pass(s, true);
    }
    const QStringList keywords = getProjectKeywords(filterEdit_);
    if (keywords.isEmpty())
        return;
    // Collects the matching leaves with all their ancestors, because a row is only reachable in
    // the view while its parents are shown.
    QSet<ProjectTreeItem*> keep;
    for (ProjectTreeItem* leaf = firstLeaf(root->child(0)); leaf; leaf = nextLeaf(leaf)) {
        // Leaves of unchecked sections were hidden above and must not come back through a keyword
        // match. Testing the leaf alone is enough, as the section pass hides leaves as well as
        // their parents.
        if (ntv_->isRowHidden(leaf->childNumber(), model_.indexOf(leaf->parent())))
            continue;
        // The keywords are matched against the names from the section down to the leaf, joined by
        // spaces. With the keywords "ball" and "vel", a leaf "velocity" under "ball" matches
        // although neither name holds both; case is ignored and each keyword must occur.
        QString path = leaf->name();
        for (ProjectTreeItem* p = leaf->parent(); p && p != root; p = p->parent())
            path = p->name() + QLatin1Char(' ') + path;
        bool all = true;
        for (const QString& k : keywords)
            if (!path.contains(k, Qt::CaseInsensitive)) {
                all = false;
                break;
            }
        if (all)
            for (ProjectTreeItem* p = leaf; p && p != root; p = p->parent())
                keep.insert(p);
    }
    // A second walk is needed because an ancestor may be kept thanks to a later leaf, so nothing
    // can be hidden until all leaves have been tested.
    for (ProjectTreeItem* leaf = firstLeaf(root->child(0)); leaf; leaf = nextLeaf(leaf))
        for (ProjectTreeItem* p = leaf; p && p != root; p = p->parent())
            if (!keep.contains(p))
                setHidden(p, true);
}

// Lists the names of the expanded rows from top to bottom. indexBelow visits only visible rows, so
// an expanded row under a collapsed parent is left out. resolveExpanded relies on this order.
QStringList ProjectPage::getExpanded() const
{
    QStringList out;
    if (!ntv_)
        return out;
    for (QModelIndex i = const_cast<ProjectTreeModel&>(model_).index(0, 0); i.isValid();
         i = ntv_->indexBelow(i))
        if (ntv_->isExpanded(i))
            out << rowName(i.data().toString());
    return out;
}

// Applies the stored check marks and expansion once, then clears both lists so that later calls
// leave the user's own changes alone. An empty list means there is nothing to apply, not that
// everything should be unchecked or collapsed.
void ProjectPage::resolveExpanded(bool doSet)
{
    Q_UNUSED(doSet)
    if (!ntv_)
        return;
    if (!filtered_.isEmpty()) {
        QStandardItemModel* checks = checkList_.checkModel();
        for (int r = 1; r < checks->rowCount(); ++r) {
            QStandardItem* item = checks->item(r);
            item->setCheckState(filtered_.contains(item->data(Qt::UserRole + 1).toString())
                                    ? Qt::Checked
                                    : Qt::Unchecked);
        }
        filtered_.clear();
    }
    if (expanded_.isEmpty())
        return;
    // Everything is opened first, because indexBelow reaches nested rows only while their parents
    // are expanded.
    ntv_->expandAll();
    const auto collapse = [this](const QModelIndex& i) {
        ntv_->setExpanded(i, false);
        collapseAllChildren(&model_, model_.getItem(i), ntv_);
    };
    QModelIndex i = model_.index(0, 0);
    // Only the first remaining name is compared, so the list must be in tree order. With the names
    // A, C and the rows A, B, C: A matches and is removed, B is collapsed, C matches and empties
    // the list. A row is collapsed before the step to the next one, so its children are skipped.
    while (i.isValid() && !expanded_.isEmpty()) {
        if (rowName(i.data().toString()) == expanded_.first())
            expanded_.removeFirst();
        else
            collapse(i);
        i = ntv_->indexBelow(i);
    }
    // Once the names are used up, all rows further down are collapsed.
    for (; i.isValid(); i = ntv_->indexBelow(i))
        collapse(i);
    expanded_.clear();
}

QStringList ProjectPage::getFiltered() const
{
    return checkList_.checked();
}

QStringList ProjectPage::getWatches() const
{
    return const_cast<ProjectTreeModel&>(model_).watch().keys();
}

void ProjectPage::setWatches(const QStringList& keys)
{
    StateInfoOutput& watch = model_.watch();
    // Watches already present win over the saved keys, so their values are not overwritten by the
    // placeholder.
    if (!watch.isEmpty())
        return;
    for (const QString& k : keys)
        watch[k] = QStringList{QStringLiteral("Restoring")};
}

qreal ProjectPage::getScale() const
{
    return model_.getScale();
}

void ProjectPage::setScale(const qreal& scale)
{
    model_.setScale(scale);
}

} // namespace kelvorxd

// --- the file tools ---

namespace kelvorxd {

std::function<QWidget*()> ProjectPage::focusSource_;

namespace {

// One row of the tool table: the stem of the icon file names, the tool tip and the slot that a
// click runs.
struct ToolSpec {
    const char* base;
    const char* tip;
    void (ProjectPage::*slot)(bool);
};

// Indexed by ToolType, so the rows must stay in the order of that enum.
const ToolSpec toolSpecs[7] = {
    {"open_in_editor", "Open in editor", &ProjectPage::onOpenInEditorTool},
    {"close_in_editor", "Close in editor", &ProjectPage::onCloseInEditorTool},
    {"call", "Call", &ProjectPage::onCallTool},
    {"restore", "Restore", &ProjectPage::onRestoreTool},
    {"remove_from_project", "Remove from project", &ProjectPage::onRemoveTool},
    {"win_explorer", "Show in file manager", &ProjectPage::onShowInExplorerTool},
    {"show_project_file", "Show project file in file manager", &ProjectPage::onShowProjectFileTool},
};

QWidget* focused()
{
    return ProjectPage::focusSource_ ? ProjectPage::focusSource_() : QApplication::focusWidget();
}

// The focused view's selected rows (column 0) of its list, with the list; none when the focus
// is not a view over a file list.
kelvor::FileListModel* focusedList(QList<int>* rows)
{
    auto* view = qobject_cast<QTreeView*>(focused());
    if (!view || !view->selectionModel())
        return nullptr;
    auto* list = qobject_cast<kelvor::FileListModel*>(view->model());
    if (!list)
        return nullptr;
    for (const QModelIndex& i : view->selectionModel()->selectedRows(0))
        if (i.isValid() && i.row() < list->rowCount())
            rows->append(i.row());
    return list;
}

using State = kelvor::FileData::State;

} // namespace

// Page buttons and copies for other tool bars are made alike and call the same slots of this page.
// A global one follows the page's button if that exists already; otherwise it stands alone.
kelvor::LocalGlobalToolButton* ProjectPage::createToolButton(ToolType type, bool isGlobal,
                                                             QWidget* parent)
{
    const ToolSpec& spec = toolSpecs[type];
    auto* button = new kelvor::LocalGlobalToolButton(parent);
    const QString base = QStringLiteral(":/guimodule/Icons/") + QString::fromLatin1(spec.base);
    button->setIcons(base + QStringLiteral("_active.png"), base + QStringLiteral("_normal.png"));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setToolTip(QString::fromLatin1(spec.tip));
    button->setCheckable(false);
    button->setChecked(false);
    // A click must not take the focus, since the slots look up their list through the focused
    // view.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, spec.slot);
    if (isGlobal && tools_[type])
        button->follow(tools_[type]);
    return button;
}

// Generates the named creators, each fixing the tool type and leaving the rest to
// createToolButton.
#define KELVOR_TOOL_CREATOR(name, type)                                                        \
    kelvor::LocalGlobalToolButton* ProjectPage::name(bool isGlobal, QWidget* parent)           \
    {                                                                                          \
        return createToolButton(type, isGlobal, parent);                                       \
    }
KELVOR_TOOL_CREATOR(createOpenInEditorToolButton, eOpenInEditor)
KELVOR_TOOL_CREATOR(createCloseInEditorToolButton, eCloseInEditor)
KELVOR_TOOL_CREATOR(createCallToolButton, eCall)
KELVOR_TOOL_CREATOR(createRestoreToolButton, eRestore)
KELVOR_TOOL_CREATOR(createRemoveToolButton, eRemoveFromProject)
KELVOR_TOOL_CREATOR(createShowInExplorerToolButton, eShowInExplorer)
KELVOR_TOOL_CREATOR(createShowProjectFileToolButton, eShowProjectFile)
#undef KELVOR_TOOL_CREATOR

void ProjectPage::fillToolbar()
{
    Page::fillToolbar(true);
    QToolBar* bar = getToolBar();
    if (!bar)
        return;
    for (int t = 0; t < 7; ++t) {
        // The tool bar takes ownership of the button in addWidget. tools_ holds guarded pointers,
        // which turn null when a button is deleted, so users of tools_ test them first.
        tools_[t] = createToolButton(ToolType(t), false, nullptr);
        bar->addWidget(tools_[t])->setVisible(true);
        // The separators split the tools into open and close, call and restore, remove, and the
        // two file manager tools.
        if (t == 1 || t == 3 || t == 4)
            bar->addSeparator();
    }
    enableToolbarItems();
}

void ProjectPage::addToContextToolBar(QToolBar* toolbar)
{
    if (!toolbar)
        return;
    for (int t = 0; t < 7; ++t) {
        toolbar->addAction(new ProjectToolAction(ToolType(t), toolbar));
        if (t == 1 || t == 3 || t == 4 || t == 6)
            toolbar->addSeparator();
    }
}

// Qt asks for a widget for each container the action is put in, so every tool bar gets its own
// button, parented to it.
QWidget* ProjectToolAction::createWidget(QWidget* parent)
{
    ProjectPage* page = ProjectPage::instance();
    if (!page)
        return nullptr;
    return page->createToolButton(type_, true, parent);
}

// Sets the buttons from the focused view's selection. Remove stays enabled throughout, and the
// project file tool depends only on whether a project path is set.
void ProjectPage::enableToolbarItems()
{
    const auto set = [this](ToolType t, bool on) {
        if (tools_[t])
            tools_[t]->setEnabled(on);
    };
    KelvorMainWindow* window = KelvorMainWindow::instance();
    const bool projectFile = window && !window->getProjectPath().isEmpty();
    auto* view = qobject_cast<QTreeView*>(focused());
    // Only views placed directly in the page's layout count; a tree view elsewhere in the
    // application is treated like no selection.
    const bool inPage = view && layout_->indexOf(view) >= 0;
    if (!inPage || !view->selectionModel() || !view->model() ||
        !view->selectionModel()->hasSelection()) {
        for (ToolType t : {eOpenInEditor, eCloseInEditor, eCall, eRestore, eShowInExplorer})
            set(t, false);
        set(eRemoveFromProject, true);
        set(eShowProjectFile, projectFile);
        return;
    }
    // Keeps the selection in one view at a time by clearing the others, so that it is plain which
    // rows the tools will act on.
    for (int i = 0; i < layout_->count(); ++i)
        if (auto* other = qobject_cast<QTreeView*>(layout_->itemAt(i)->widget()))
            if (other != view && other->selectionModel())
                other->selectionModel()->clearSelection();
    auto* list = qobject_cast<kelvor::FileListModel*>(view->model());
    const bool data = qobject_cast<kelvor::FileListModel_DataFiles*>(list);
    const bool plots = qobject_cast<kelvor::FileListModel_Plots*>(list) ||
                       qobject_cast<kelvor::FileListModel_Sets*>(list);
    const bool states = qobject_cast<kelvor::FileListModel_SavedStates*>(list) ||
                        qobject_cast<kelvor::FileListModel_ResultStates*>(list);
    // A view over any other model, the object tree included, leaves the buttons as they were.
    if (!data && !plots && !states)
        return;
    const QModelIndexList selected = view->selectionModel()->selectedRows(0);
    bool explore = selected.size() == 1;
    bool open = false;
    bool close = false;
    bool call = false;
    bool restore = false;
    // For data files, open and close are enabled if at least one selected row qualifies, so one
    // closed and one opened file enable both. Call and the file manager need exactly one selected
    // row, which leaves them off in that example.
    for (const QModelIndex& i : selected) {
        if (!i.isValid() || i.row() >= list->rowCount())
            continue;
        const State s = list->getState(i.row());
        if (data) {
            open = open || s == State::Closed;
            close = close || s == State::Opened || s == State::Modified;
            call = (s == State::Opened || s == State::Closed) && selected.size() == 1;
        } else if (plots) {
            open = open || s == State::Closed;
            close = close || s == State::Opened;
            explore = false;
        } else {
            // States are restored one at a time: with two or more selected, the loop ends with
            // restore still false.
            if (selected.size() > 1)
                break;
            restore = s == State::Closed || s == State::Modified;
        }
    }
    set(eOpenInEditor, open);
    set(eCloseInEditor, close);
    set(eCall, call);
    set(eRestore, restore);
    set(eRemoveFromProject, true);
    set(eShowInExplorer, explore);
    set(eShowProjectFile, projectFile);
}

void ProjectPage::onOpenInEditorTool(bool)
{
    QList<int> rows;
    auto* list = qobject_cast<kelvor::FileListModel_DataFiles*>(focusedList(&rows));
    if (!list)
        return;
    for (int r : rows)
        if (list->getState(r) == State::Closed) {
            list->setMenuTarget(list->getPath(r));
            list->openMenu();
        }
}

void ProjectPage::onCloseInEditorTool(bool)
{
    QList<int> rows;
    auto* list = qobject_cast<kelvor::FileListModel_DataFiles*>(focusedList(&rows));
    if (!list)
        return;
    // The paths are gathered before the first close, so a list that changes while files are closed
    // cannot shift the rows still to be read.
    QStringList paths;
    for (int r : rows)
        if (list->getState(r) == State::Opened || list->getState(r) == State::Modified)
            paths << list->getPath(r);
    for (const QString& p : paths) {
        list->setMenuTarget(p);
        list->closeMenu();
        // The page is activated again from the event loop, a few milliseconds after the close has
        // returned. With this page as context, the timer does nothing if the page is gone by then.
        QTimer::singleShot(5, this, [this] { activate(); });
    }
}

void ProjectPage::onCallTool(bool)
{
    QList<int> rows;
    auto* list = qobject_cast<kelvor::FileListModel_DataFiles*>(focusedList(&rows));
    if (!list)
        return;
    for (int r : rows)
        if (list->getState(r) == State::Opened || list->getState(r) == State::Closed) {
            list->setMenuTarget(list->getPath(r));
            list->callMenu();
        }
}

void ProjectPage::onRestoreTool(bool)
{
    QList<int> rows;
    kelvor::FileListModel* list = focusedList(&rows);
    // This also covers a null list, since qobject_cast of null gives null.
    if (!qobject_cast<kelvor::FileListModel_SavedStates*>(list) &&
        !qobject_cast<kelvor::FileListModel_ResultStates*>(list))
        return;
    for (int r : rows)
        if (list->getState(r) == State::Closed || list->getState(r) == State::Modified) {
            list->setMenuTarget(list->getPath(r));
            // Restoring goes through the same openMenu call that opens a data file; the kind of
            // list decides what it means.
            list->openMenu();
        }
}

void ProjectPage::onRemoveTool(bool)
{
    QList<int> rows;
    kelvor::FileListModel* list = focusedList(&rows);
    if (!list)
        return;
    // The paths first: rows go while they are removed.
    QStringList paths;
    for (int r : rows)
        paths << list->getPath(r);
    for (const QString& p : paths) {
        list->setMenuTarget(p);
        list->removeMenu();
    }
}

void ProjectPage::onShowInExplorerTool(bool)
{
    QList<int> rows;
    kelvor::FileListModel* list = focusedList(&rows);
    if (!list)
        return;
    for (int r : rows) {
        list->setMenuTarget(list->getPath(r));
        list->exploreMenu();
    }
}

// Unlike the other tools, this one ignores focus and selection and needs only a project path.
void ProjectPage::onShowProjectFileTool(bool)
{
    KelvorMainWindow* window = KelvorMainWindow::instance();
    const QString path = window ? window->getProjectPath() : QString();
    if (path.isEmpty())
        return;
    ProjectTreeWidget::showContainingFolder(path);
}

} // namespace kelvorxd
