// The page base.
#include "guilib/src/page.h"

#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/moduleservices.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guiprogram.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iparse.h"
#include "kernel/interface/iprogram.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/kelvordockwidget.h"
#include "viewgrund/src/pagesplitter.h"

#include "base/src/baseexception.h"

#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <memory>

namespace kelvorxd {

using kelvor::MainWindow;

namespace {

// The base behaviour of a page in a dock: it reports toggle states through the toggleStatus
// signal, fills and clears the window tools in the dock's title bar, and turns entries dropped on
// it into commands. fillToolbarWithWindowTools makes new buttons and actions, which clearToolbar
// takes away again. A drag is checked on entry and once more at the drop; the dropped text is then
// cut, given a plot name if it lacks one, and passed to the plot or project commands while the
// program is claimed.
bool altHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

// The entries of an object-tree drag, in order.
QStringList dragEntries(const QMimeData* data)
{
    QStringList entries;
    if (!data || !data->hasFormat(Page::dragFormat()))
        return entries;
    QByteArray bytes = data->data(Page::dragFormat());
    QDataStream in(&bytes, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        QString entry;
        in >> entry;
        // A damaged entry ends the reading; the entries read before it are still returned.
        if (in.status() != QDataStream::Ok)
            break;
        entries << entry;
    }
    return entries;
}

} // namespace

std::function<QObject*(const QDropEvent*)> Page::dragSourceOf_;

namespace {

// A drag counts only when it comes from a widget of this program.
bool fromThisProgram(const QDropEvent* event)
{
    // Qt gives a null source for a drag that started in another application, and the cast turns
    // that into false. When dragSourceOf_ is set, it replaces this lookup entirely.
    QObject* source = Page::dragSourceOf_ ? Page::dragSourceOf_(event) : event->source();
    return qobject_cast<QWidget*>(source) != nullptr;
}

} // namespace

QStringList Page::dragEntriesOf(const QMimeData* data)
{
    return dragEntries(data);
}

bool Page::dragFromThisProgram(const QDropEvent* event)
{
    return fromThisProgram(event);
}

// There are three ways out without an entry: a foreign drag and a list without a matching prefix
// are ignored and return an empty string, while a list without entries throws, since
// dragEnterEvent does not accept such a drag. Of several matching entries the first wins.
QString Page::dropWorkspaceEntry(QDropEvent* event)
{
    if (!fromThisProgram(event)) {
        event->ignore();
        return {};
    }
    const QStringList entries = dragEntries(event->mimeData());
    if (entries.isEmpty())
        throw ::Exception("DropEvent should not happen in Page");
    static const QString projectPrefix = QStringLiteral("workspace program gui ");
    static const QString plotPrefix = QStringLiteral("workspace plot ");
    for (const QString& entry : entries) {
        if (entry.startsWith(projectPrefix) || entry.startsWith(plotPrefix))
            return entry;
    }
    event->ignore();
    return {};
}

void RightButton::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the base class handles the press, which it still gets for every button.
    if (event->button() == Qt::RightButton)
        Q_EMIT rightClicked();
    QPushButton::mousePressEvent(event);
}

// timeActivated_ is copied from timeAppActivated_, so the latter has to be declared first in the
// class. Both start at the present time, so a new page counts as just activated.
Page::Page(QWidget* parent)
    : QFrame(parent), timeAppActivated_(QDateTime::currentDateTime()),
      timeActivated_(timeAppActivated_)
{
    // Runs once the whole derived page is built.
    QTimer::singleShot(0, this, [this]() { initSnapOnDrag(); });
    if (kelvor::Application* app = kelvor::Application::global_)
        connect(app, &kelvor::Application::applicationActivated, this,
                &Page::onApplicationActivated);
    setAcceptDrops(true);
}

Page::~Page() = default;

QDockWidget* Page::getDock()
{
    return qobject_cast<QDockWidget*>(parentWidget());
}

kelvor::KelvorDockWidget* Page::getKelvorDock() const
{
    return qobject_cast<KelvorDockWidget*>(parentWidget());
}

// To be called once per dock: Qt cannot recognise repeated lambda connections as duplicates, so a
// second call would make one request run showTitleBarMenu twice.
void Page::useDockWidget()
{
    KelvorDockWidget* dock = getKelvorDock();
    if (!dock)
        return;
    dock->setCanShowMenu(true);
    connect(dock, &KelvorDockWidget::showTitleBarMenu, this,
            [this](KelvorDockWidget* d, QPoint at) { showTitleBarMenu(d, at); });
    // The dock's title follows the page's.
    connect(this, &Page::titleChanged, dock, [dock]() { dock->updateTitle(); });
    kelvor::PageSplitter* splitter = getMainSplitter();
    if (splitter && splitter->getControlPanel() && !dock->isFloating())
        splitter->getControlPanel()->hide();
}

void Page::undo()
{
    GuiKernelInput::undoCommand();
}

bool Page::canUndo() const
{
    GuiKernelInput* input = GuiKernelInput::global_;
    return input && input->getUndoStatus();
}

void Page::onPeriodicUpdate()
{
    IPage::onPeriodicUpdate();
    // Asking for Alt regularly corrects the toggle when the key went down or up while another
    // window had the keyboard and this page got no key event.
    if (handlesStatus(MainWindow::FloatingNav))
        Q_EMIT toggleStatus(MainWindow::FloatingNav, !altHeld());
}

void Page::onApplicationActivated()
{
    timeAppActivated_ = QDateTime::currentDateTime();
}

void Page::setActive(bool active)
{
    IPage::setActive(active);
    // Deactivation leaves the time stamp and the toggles alone; an activation restarts the time
    // that clickActivated measures.
    if (!active)
        return;
    timeActivated_ = QDateTime::currentDateTime();
    if (handlesStatus(MainWindow::FloatingNav))
        Q_EMIT toggleStatus(MainWindow::FloatingNav, !altHeld());
    onViewChanged();
}

bool Page::clickActivated() const
{
    return clickActivatedAt(QDateTime::currentDateTime());
}

bool Page::clickActivatedAt(const QDateTime& now) const
{
    // Read unsigned: a stamp in the future gives a huge age.
    auto recent = [&now](const QDateTime& stamp) {
        // A stamp 10 ms old gives 10 and counts, one 30 ms old does not. A stamp 1 ms ahead gives
        // -1, which is 18446744073709551615 when read unsigned, and fails.
        const auto age = static_cast<quint64>(stamp.msecsTo(now));
        return age <= 29;
    };
    return recent(timeActivated_) || recent(timeAppActivated_);
}

void Page::keyPressEvent(QKeyEvent* event)
{
    if (MainWindow* window = MainWindow::global_)
        window->updateAllMenus();
    QFrame::keyPressEvent(event);
    // The event itself tells that Alt went down, so the modifiers are not queried; keyReleaseEvent
    // sends the opposite value.
    if (event->key() == Qt::Key_Alt && handlesStatus(MainWindow::FloatingNav))
        Q_EMIT toggleStatus(MainWindow::FloatingNav, false);
}

void Page::keyReleaseEvent(QKeyEvent* event)
{
    QFrame::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Alt && handlesStatus(MainWindow::FloatingNav))
        Q_EMIT toggleStatus(MainWindow::FloatingNav, true);
}

void Page::updateNavButton()
{
    if (handlesStatus(MainWindow::FloatingNav))
        Q_EMIT toggleStatus(MainWindow::FloatingNav, !altHeld());
}

void Page::clearMouseWheelFocusPolicy(QWidget* widget)
{
    if (!widget)
        return;
    // The wheel bit (4): wheel focus becomes strong focus, other policies keep their bits.
    widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~0x4));
    // Direct children are enough, as the recursion takes care of each further level; listing all
    // descendants here would visit the deep ones repeatedly. Widgets added later keep their policy
    // until the next call.
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        clearMouseWheelFocusPolicy(child);
}

void Page::showMenu()
{
    if (menuButton_)
        menuButton_->showMenu();
}

void Page::onSelectionStyleChanged(bool surface)
{
    Q_EMIT toggleStatus(MainWindow::SurfaceSelection, surface);
}

void Page::onGridSnapChanged(bool on)
{
    Q_EMIT toggleStatus(MainWindow::GridSnap, on);
}

void Page::onViewChanged()
{
    if (!handlesStatus(MainWindow::PerspectiveView))
        return;
    IPageDisplay* display = currentDisplay();
    // Without a view nothing is sent, so the toggle keeps the state it had.
    if (display && display->hasView())
        Q_EMIT toggleStatus(MainWindow::PerspectiveView, display->getPerspective());
}

void Page::onStatusToggled(int statusBarToggle, bool on)
{
    IPageDisplay* display = currentDisplay();
    if (!display)
        return;
    switch (statusBarToggle) {
    case MainWindow::PerspectiveView:
        if (display->hasView())
            display->setPerspective(!display->getPerspective());
        break;
    case MainWindow::SurfaceSelection:
        display->setSurfaceSelection(on);
        display->selectionStyleChanged(on);
        break;
    default:
        break;
    }
}

void Page::clearToolbar(bool keepExecuteButton, QWidget** executeToolButton)
{
    KelvorDockWidget* dock = getKelvorDock();
    kelvor::KelvorDockWidgetTitleBar* bar = dock ? dock->getTitleBar() : nullptr;
    QHBoxLayout* layout = getWindowToolsLayout();
    if (bar && layout) {
        const QList<QWidget*> fixedList = bar->fixedWidgets();
        const QSet<QWidget*> fixed(fixedList.begin(), fixedList.end());
        GuiProgram* program = ProgramAccess::instance();
        QAction* execute = program ? program->getExecuteAction() : nullptr;
        if (executeToolButton)
            *executeToolButton = nullptr;
        // Backwards, because takeAt moves the later items down by one and a forward loop would
        // skip some. Deleting the layout item leaves its widget alive, so what happens to each
        // widget is settled separately below.
        for (int i = layout->count() - 1; i >= 0; --i) {
            QWidget* w = layout->itemAt(i)->widget();
            if (!w)
                continue;
            w->hide();
            delete layout->takeAt(i);
            // The title bar's fixed widgets are taken out and hidden but never deleted here.
            if (fixed.contains(w))
                continue;
            // The execute button is recognised by its first action. The caller receives it hidden
            // and outside the layout, and has to place it again.
            if (keepExecuteButton && executeToolButton && execute && !w->actions().isEmpty() &&
                w->actions().first() == execute) {
                *executeToolButton = w;
                continue;
            }
            // Deferred, because the clearing may have been started from one of these buttons,
            // which must outlive its own event handler.
            w->deleteLater();
        }
    }
    // Each fill makes new tile actions; the old ones (their buttons scheduled above) go too.
    for (const QPointer<QWidgetAction>& a : tileActions_)
        if (a)
            a->deleteLater();
    tileActions_.clear();
    IPage::clearToolbar(keepExecuteButton, executeToolButton);
}

void Page::fillToolbarWithWindowTools()
{
    KelvorDockWidget* dock = getKelvorDock();
    kelvor::KelvorDockWidgetTitleBar* bar = dock ? dock->getTitleBar() : nullptr;
    QHBoxLayout* layout = getWindowToolsLayout();
    // A null dock also gives a null bar, so dock can be dereferenced after this check.
    if (!bar || !layout)
        return;
    auto addDefaultWidget = [layout](QAction* action) {
        auto* w = qobject_cast<QWidgetAction*>(action);
        // On a page that is no tile page both getters return null, which the cast passes on, so
        // nothing is added.
        if (!w || !w->defaultWidget())
            return;
        layout->addWidget(w->defaultWidget());
        w->defaultWidget()->show();
    };
    QAction* selector = getTileSelectorMenuAction(*dock);
    addDefaultWidget(selector);
    // The selector names the document; the plain title would repeat it.
    bar->titleLabel()->setVisible(selector == nullptr);
    addDefaultWidget(getTileMenuAction(*dock));
    closeAction_ = bar->destroyRightAction();
    layout->addWidget(bar->destroyRightButton());
    bar->destroyRightButton()->show();
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The holder of the layout is the tool bar's first item already (IPage::initToolbar).
    QToolBar* toolBar = getToolBar();
    // The spacer takes up the free width and so pushes whatever follows it in the tool bar to the
    // far end.
    auto* spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    toolBar->addSeparator();
    toolBar->setStyleSheet(QStringLiteral("QToolBar:item:selected { color : #3f3f3f;}"));
}

QAction* Page::getTileMenuAction(KelvorDockWidget& dock)
{
    if (!isTilePage())
        return nullptr;
    auto* action = new QWidgetAction(this);
    // Recorded so that clearToolbar can delete the action; the action owns its default widget, so
    // the button goes with it.
    tileActions_ << action;
    action->setEnabled(true);
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("SplitButton"));
    button->setIcon(QIcon(QStringLiteral(":/Icons/splitmenu.svg"))
                        .pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off));
    button->setText(QStringLiteral(" "));
    button->setToolTip(QStringLiteral("Split"));
    button->setStyleSheet(QStringLiteral("text-align:left; border: 0"));
    if (MainWindow* window = MainWindow::global_)
        button->setMenu(window->getTileMenuForWidget(dock));
    action->setDefaultWidget(button);
    return action;
}

QString Page::selectorLabel() const
{
    return (getModified() ? QStringLiteral(" *") : QStringLiteral(" ")) + getTabName();
}

QAction* Page::getTileSelectorMenuAction(KelvorDockWidget& dock)
{
    if (!isTilePage() || !dock.getTitleBar())
        return nullptr;
    // Each call makes a new button and menuButton_ follows it, so showMenu, and the shortcut
    // through it, opens the menu of the latest one.
    auto* button = new RightButton(this);
    menuButton_ = button;
    // With a Z 9 pixels wide the button gets 216 pixels and the text 181. A longer label is
    // shortened in the middle, and the tool tip then gives it in full; the space that starts the
    // label separates it from the words before it there.
    const int unit = button->fontMetrics().horizontalAdvance(QLatin1Char('Z'));
    const int width = 24 * unit;
    const QString label = selectorLabel();
    const QString elided = button->fontMetrics().elidedText(label, Qt::ElideMiddle, width - 35);
    button->setText(elided);
    button->setFixedWidth(width);
    button->setToolTip(elided == label ? QStringLiteral("Select Document to View")
                                       : QStringLiteral("Current Document is") + label +
                                             QStringLiteral("\nSelect Document to View"));
    button->setObjectName(QStringLiteral("SelectorButtonWithStyle"));
    button->setStyleSheet(QStringLiteral("text-align:left; border: 0; padding-top: 3px"));

    auto* action = new QWidgetAction(this);
    tileActions_ << action;
    action->setEnabled(true);
    action->setDefaultWidget(button);
    if (MainWindow* window = MainWindow::global_)
        button->setMenu(window->getSelectorMenuForWidget(dock));

    // The shortcut belongs to the page and is made once, although buttons come and go. A second
    // one for the same keys would make Alt+D ambiguous, and Qt would then emit
    // activatedAmbiguously in place of activated.
    if (!selectorShortcut_) {
        selectorShortcut_ = new QShortcut(QKeySequence(QStringLiteral("Alt+D")), this);
        selectorShortcut_->setContext(Qt::WidgetWithChildrenShortcut);
        connect(selectorShortcut_, &QShortcut::activated, this, [this]() {
            qDebug().noquote() << getTabName()
                               << "shows content selector menu through shortcut";
            showMenu();
        });
    }
    // A button that a later clearToolbar took out of the window tools is no longer updated.
    connect(this, &Page::titleChanged, button, [this, button]() {
        QHBoxLayout* layout = getWindowToolsLayout();
        if (layout && layout->indexOf(button) >= 0)
            button->setText(selectorLabel());
    });
    return action;
}

void Page::dragEnterEvent(QDragEnterEvent* event)
{
    if (!fromThisProgram(event)) {
        event->ignore();
        return;
    }
    const QStringList entries = dragEntries(event->mimeData());
    for (const QString& entry : entries) {
        // This test is wider than the one at the drop: an entry such as "workspace folder a" is
        // accepted here but ignored by dropWorkspaceEntry.
        if (!entry.startsWith(QLatin1String("workspace")))
            continue;
        event->acceptProposedAction();
        if (KelvorMainWindow* window = KelvorMainWindow::global_)
            window->dragEnter(event, getKelvorDock());
        return;
    }
    event->ignore();
}

void Page::dragMoveEvent(QDragMoveEvent* event)
{
    if (KelvorMainWindow* window = KelvorMainWindow::global_)
        window->dragMove(event, getKelvorDock());
}

void Page::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (KelvorMainWindow* window = KelvorMainWindow::global_)
        window->dragLeave(event, getKelvorDock());
}

void Page::dropEvent(QDropEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    QString text = dropWorkspaceEntry(event);
    // dropWorkspaceEntry has already ignored the event in this case.
    if (text.isEmpty())
        return;
    event->acceptProposedAction();
    if (KelvorMainWindow* window = KelvorMainWindow::global_)
        window->dragDrop(event, getKelvorDock());
    text.remove(0, 10); // "workspace "

    // The entry names no plot yet, so createAndName supplies one: with the name P, "plot item x"
    // becomes plot "P" item x. Without a plot or a name the drop ends here, although the event is
    // accepted by then.
    if (text.startsWith(QLatin1String("plot item "))) {
        IPlotCommands* plots = IPlotCommands::global_;
        QString name;
        if (!plots || !plots->createAndName(&name))
            return;
        text.replace(QStringLiteral("plot item "),
                     QStringLiteral("plot \"") + name + QStringLiteral("\" item "),
                     Qt::CaseSensitive);
    }

    // The claim lasts until the function returns. parse is declared after it and is therefore
    // destroyed first, while the claim still holds.
    ClaimProgram claim(0xFFFFFFFF);
    kelvor::IProgram* program = claim.program();
    if (!program)
        return;
    // The cast is unchecked, so the name asked for has to belong to exactly the type that is cast
    // to.
    auto* kernel =
        static_cast<kelvor::IKernel*>(program->findInterface(QStringLiteral("N6kelvor7IKernelE")));
    if (!kernel)
        return;
    const bool project = text.startsWith(QLatin1String("program"));
    // Cuts the leading words: "program gui " has 12 characters and "plot " has 5, so "program gui
    // open x" is parsed as "open x". The prefixes checked by dropWorkspaceEntry ensure that one of
    // the two fits.
    std::unique_ptr<kelvor::IParse> parse(kernel->createStackAndParse(text.mid(project ? 12 : 5)));
    if (!parse)
        return;
    if (project) {
        if (IProjectGuiCommands* commands = IProjectGuiCommands::global_)
            commands->guiCommand(*parse);
    } else if (IPlotCommands* plots = IPlotCommands::global_) {
        plots->plotCommand(*parse);
    }
    if (IProjectGuiCommands* commands = IProjectGuiCommands::global_)
        commands->skipNextTreeUpdate();
}

} // namespace kelvorxd
