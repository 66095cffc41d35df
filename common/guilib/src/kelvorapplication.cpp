// The product's application object.
#include "guilib/src/kelvorapplication.h"

#include "guilib/src/guikernel.h"

#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "guiengine/src/listen.h"
#include "shared/src/mpi.h"
#include "shared/src/returncode.h"

#include <QtCore/QDir>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QMessageBox>

#include <exception>
#include <new>

namespace kelvorxd {

KelvorApplication* KelvorApplication::global_ = nullptr;
QString KelvorApplication::codeType_;

namespace {
// A function-local static, built at first use, so setUrlOpener works before the application object
// exists. The reference lets setUrlOpener replace the stored function in place.
std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}
} // namespace

KelvorApplication::KelvorApplication(int& argc, char** argv) : Application(argc, argv)
{
    // Set before the engine objects are made, so that their constructors can already reach the
    // application.
    global_ = this;
    setApplicationName(getLabel(false));
    setOrganizationName(QStringLiteral("Kelvor"));
    listen_ = new Listen(this);
    program_ = new GuiProgram(this);
    input_ = new GuiKernelInput(this);
    output_ = new GuiKernelOutput(this);
    settings_ = new GuiSettings(this);
    kernel_ = new GuiKernel(this);
}

KelvorApplication::~KelvorApplication()
{
    // Deleted by hand to fix the order; cleanup of QObject children would come only later, in the
    // base destructor. global_ stays set until these objects are gone.
    delete listen_;
    delete kernel_;
    delete settings_;
    delete output_;
    delete input_;
    delete program_;
    if (global_ == this)
        global_ = nullptr;
}

QString KelvorApplication::getEngineName()
{
    return KELVOR_DIM == 3 ? QStringLiteral("zorv3d") : QStringLiteral("zorv2d");
}

QString KelvorApplication::getApplicationName()
{
    return getLabel(false);
}

QString KelvorApplication::getLabel(bool withTotal)
{
    const uint32_t v = getCodeVersion();
    // The code version is major times 100 plus minor: 900 splits into 9 and 0. The minor part is
    // padded to two digits, so 905 would read 9.05 and not 9.5.
    QString label = QStringLiteral("%1 %2.%3")
                        .arg(getEngineName().toUpper())
                        .arg(v / 100)
                        .arg(v % 100, 2, 10, QLatin1Char('0'));
    if (withTotal) {
        label += QStringLiteral(".%1").arg(getUpdateVersion());
        if (!codeType_.isEmpty())
            label += QLatin1Char(' ') + codeType_;
    }
    return label;
}

QString KelvorApplication::getHelpFileFrontPage() const
{
    return getDocDirectory() + QStringLiteral("/index.html");
}

QList<QIcon> KelvorApplication::getSaveIcons()
{
    return {QIcon(QStringLiteral(":/Icons/saveopen.svg")),
            QIcon(QStringLiteral(":/Icons/saveclosed.svg")),
            QIcon(QStringLiteral(":/Icons/saveunsaved.svg")),
            QIcon(QStringLiteral(":/Icons/savebroken.svg"))};
}

void KelvorApplication::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    // An empty function brings the system browser back; stored as it is, it would throw
    // std::bad_function_call at the next help request.
    urlOpener() = opener ? std::move(opener) : [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
}

void KelvorApplication::showContextHelp(const QString& page, const QString& file,
                                        const QString&)
{
    const QUrl asGiven(page);
    if (asGiven.scheme() == QLatin1String("http") || asGiven.scheme() == QLatin1String("https")) {
        urlOpener()(asGiven);
        return;
    }
    const QString root = QDir(getApplicationDir()).filePath(getDocDirectory());
    // A page address may point into the page ("page.html#anchor"): the anchor is the URL's
    // fragment, not part of the file's name.
    const int hash = int(page.indexOf(QLatin1Char('#')));
    // With model/run.html#step the hash is at 14: the file is model/run.html, and the fragment,
    // taken from 15 on, is step.
    const QString pageFile = hash < 0 ? page : page.left(hash);
    // Cleaned, so that "../" in an address needs no folder on the way.
    const QString path = QDir::cleanPath(
        page.isEmpty() ? QDir(root).filePath(file.isEmpty() ? QStringLiteral("index.html") : file)
                       : QDir(root).filePath(pageFile));
    // The fragment is set separately, because fromLocalFile would take a # as part of the file
    // name.
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    urlOpener()(url);
}

bool KelvorApplication::notify(QObject* receiver, QEvent* event)
{
    QString text;
    // The handlers only fill text; the box opens after them, since its own event loop comes back
    // into notify and the caught exception is gone by then. bad_alloc is caught before its base
    // std::exception, which would otherwise take it.
    try {
        // Qt's delivery runs the application's event filters before the receiver and its
        // own filters see the event; nothing is taken out here, so a filter installed on the
        // application (the movie run's interruption watch) sees every key and show event.
        return Application::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        text = QStringLiteral("Out of memory!");
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unrecognized exception");
    }
    // Tested before the box, as a modal box would hold an unattended run until someone closed it.
    if (GuiKernelInput::global_ && GuiKernelInput::global_->autoTestMode()) {
        kelvor::system::setReturnCodeAndExit(-1);
        return false;
    }
    // Under MPI only process 0 shows the box; the others drop the text and carry on.
    if (shared::mpiProcess() == 0)
        QMessageBox::critical(getCenterWidget(), getLabel(true), text, QMessageBox::Ok);
    return false;
}

} // namespace kelvorxd
