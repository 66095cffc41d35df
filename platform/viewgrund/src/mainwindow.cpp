// The main-window base.
#include "viewgrund/src/mainwindow.h"

#include "viewgrund/src/application.h"
#include "viewgrund/src/ipage.h"
#include "viewgrund/src/kelvordockwidget.h"

#include <QtCore/QMetaObject>

namespace kelvor {

MainWindow* MainWindow::global_ = nullptr;

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    // The window built last becomes the global one.
    global_ = this;
    // The Application must exist by now; without it this constructor makes no connection and
    // periodic updates do not arrive through it.
    if (Application* app = Application::global_)
        connect(app, &Application::periodicUpdate, this, &MainWindow::onPeriodicUpdate);
}

IPage* MainWindow::getActivatedPage() const
{
    // A page may be gone without telling the window: it is trusted only while a dock holds it
    // or it is still the active page.
    if (!activated_)
        return nullptr;
    // activated_ may dangle, so this test and the loop below compare addresses and do not follow
    // the pointer.
    if (activated_ == IPage::getActivePage())
        return activated_;
    for (KelvorDockWidget* d : KelvorDockWidget::all())
        if (d->getPage() == activated_)
            return activated_;
    return nullptr;
}

QDockWidget* MainWindow::getLayoutAreaDockWidget(LayoutArea area) const
{
    // The names the main window gives its areas when it places a dock (setLayoutArea).
    switch (area) {
    case ConsoleLayoutArea:
        return KelvorDockWidget::getLargest(QStringLiteral("Console"), QString());
    case MainLayoutArea:
        return KelvorDockWidget::getLargest(QStringLiteral("Main"), QString());
    }
    return nullptr;
}

void MainWindow::onPageActivated(IPage* page)
{
    activated_ = page;
}

void MainWindow::onPeriodicUpdate()
{
    // A page's update may close docks: each is looked at only while it still exists.
    QList<QPointer<KelvorDockWidget>> docks;
    for (KelvorDockWidget* d : KelvorDockWidget::all())
        docks << d;
    for (const QPointer<KelvorDockWidget>& d : docks)
        if (d && d->getPage())
            d->getPage()->onPeriodicUpdate();
}

MainWindow::~MainWindow()
{
    // If a second window was built after this one, global_ points to that window and must survive
    // this destructor.
    if (global_ == this)
        global_ = nullptr;
}

void MainWindow::registerOpen(const QString& name, const QString& masks, QObject* receiver,
                              const char* slotName)
{
    // QByteArray copies slotName, so the caller's text need not outlive the call.
    OpenType type{name, masks, receiver, QByteArray(slotName)};
    // Names stay unique in the list, and a replaced type keeps its position: registering A, B and
    // then A again gives the new A followed by B.
    for (OpenType& t : openTypes_) {
        if (t.name == name) {
            t = type;
            return;
        }
    }
    openTypes_.append(type);
}

bool MainWindow::openWith(const QString& name, const QString& path, bool multiple)
{
    for (const OpenType& t : openTypes_) {
        if (t.name != name)
            continue;
        // Names are unique, so a dead receiver ends the search instead of trying further entries.
        if (!t.receiver)
            return false;
        // The slot is found by its bare name, such as openFile without SLOT(), and must take a
        // QString and a bool. The direct connection runs it before openWith returns. True says
        // that the slot was called, not that the file could be opened.
        return QMetaObject::invokeMethod(t.receiver.data(), t.slot.constData(),
                                         Qt::DirectConnection, Q_ARG(QString, path),
                                         Q_ARG(bool, multiple));
    }
    return false;
}

void MainWindow::sendFileOpenedSignal(const QString& path, const QString& type,
                                      const QVariant& data)
{
    // Directly connected receivers have run by the time this returns.
    Q_EMIT fileOpened(path, type, data);
}

void MainWindow::sendFileClosedSignal(const QString& path, const QString& type,
                                      const QVariant& data)
{
    Q_EMIT fileClosed(path, type, data);
}

void MainWindow::sendFileModifiedSignal(const QString& path, const QString& type,
                                        const QVariant& data)
{
    Q_EMIT fileModified(path, type, data);
}

void MainWindow::sendFileRenamedSignal(const QString& oldPath, const QString& newPath,
                                       const QString& type)
{
    Q_EMIT fileRenamed(oldPath, newPath, type);
}

} // namespace kelvor
