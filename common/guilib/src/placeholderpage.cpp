// The placeholder page of empty tiles and its control-panel entry.
#include "guilib/src/placeholderpage.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/taviglobalpage.h"
#include "guilib/src/tiledviewer.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

namespace kelvorxd {

// Builds the tile's content once, then keeps its close button in step with the viewer. The
// constructor stacks the toolbar, a thin line and the hint, and connects four viewer signals to
// updateCloseButton(). Those signals and each refill of the toolbar end in refreshCloseButton(),
// which asks the viewer afresh whether this page's dock may close. destroyCheck() puts the same
// question, so the button and the check follow one rule.
QString PlaceholderPage::hintText(bool objectTree)
{
    return objectTree ? QStringLiteral("Drag from the object tree (left) or\nuse the pull-down "
                                       "menus (above)\nto manage this space.")
                      : QStringLiteral("Use the pull-down menus above\nto manage this space.");
}

PlaceholderPage::PlaceholderPage(TiledViewer* viewer, QWidget* parent)
    : Page(parent), viewer_(viewer)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar is set up first because the next line puts what getToolBar() returns into the
    // layout.
    initToolbar();
    layout->addWidget(getToolBar());
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("color:silver"));
    layout->addWidget(line, 1);
    // The cast gives null when the application object is of another class; the hint then mentions
    // the object tree.
    auto* app = qobject_cast<KelvorApplication*>(QCoreApplication::instance());
    auto* hint = new QLabel(hintText(app ? app->useObjectTree() : true), this);
    hint->setObjectName(QStringLiteral("PlaceholderHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("QLabel { text-decoration: bold; color : dimgray; }"));
    layout->addWidget(hint, 0);
    // Adding or closing any tile can change whether this one may close, so all four signals lead
    // to the same refresh.
    if (viewer_) {
        connect(viewer_, &TiledViewer::widgetAdded, this, &PlaceholderPage::updateCloseButton);
        connect(viewer_, &TiledViewer::placeholderAdded, this, &PlaceholderPage::updateCloseButton);
        connect(viewer_, &TiledViewer::widgetClosed, this, &PlaceholderPage::updateCloseButton);
        connect(viewer_, &TiledViewer::placeholderClosed, this,
                &PlaceholderPage::updateCloseButton);
    }
}

kelvor::ControlPanelEntry* PlaceholderPage::getEntry() { return placeholderPanel_; }

void PlaceholderPage::setPageTitle(const QString& title)
{
    // Named before the base call, so code reached from that call already finds the new object
    // name.
    setObjectName(title);
    Page::setPageTitle(title);
}

void PlaceholderPage::fillToolbarWithWindowTools()
{
    // The base fills in the tools first; the refresh then acts on the close action it leaves
    // behind.
    Page::fillToolbarWithWindowTools();
    refreshCloseButton();
}

// The argument makes no difference: without a viewer or a dock the answer is false, otherwise the
// viewer decides.
bool PlaceholderPage::destroyCheck(bool)
{
    QDockWidget* dock = getDock();
    return viewer_ && dock && viewer_->canCloseWidget(*dock);
}

void PlaceholderPage::updateCloseButton(QWidget&) { refreshCloseButton(); }

void PlaceholderPage::refreshCloseButton()
{
    QDockWidget* dock = getDock();
    if (!closeAction_ || !viewer_ || !dock)
        return;
    QWidget* button = closeAction_->defaultWidget();
    // While the viewer does not count this dock among its placeholders, the button keeps its
    // present visibility.
    if (!button || !viewer_->placeholderInViewer(*dock))
        return;
    button->setVisible(viewer_->canCloseWidget(*dock));
}

void PlaceholderPage::keyPressEvent(QKeyEvent* event)
{
    // The event holds the modifiers from when it was made, the query those held now; Alt in either
    // one is enough.
    const Qt::KeyboardModifiers held =
        event->modifiers() | QGuiApplication::queryKeyboardModifiers();
    if (event->key() == Qt::Key_D && (held & Qt::AltModifier)) {
        showMenu();
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

ControlPanelEntryPlaceholder::ControlPanelEntryPlaceholder(Page* page, QWidget* parent)
    : kelvor::ControlPanelEntrySetContainer(parent, QStringLiteral("Placeholder"), QString(),
                                            QStringLiteral("Context Help")),
      page_(page)
{
    addControl(new guimodule::ControlSetTaviGlobals(this, QStringLiteral("Placeholder"), false),
               false);
}

} // namespace kelvorxd
