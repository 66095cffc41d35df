// The project header dialog over a main window while a large project opens, for a look under
// a real display (xvfb-run -a ./progressfile_look<dim> shot.png): a 100 MB project file is
// written with its header, read back in the main window's order (header checked, dialog
// started, the rest read through the progress file, slowed so that it can be seen), and the
// screen is grabbed to the named PNG when a third has been read. Half a second into the read,
// xdotool clicks the main window's Open button, and moves the pointer again 3 s later (the
// window system hands held-back input over at its next event): the program prints how many
// clicks arrived during the read (0: user input waits) and after it (1).
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/progressfile.h"
#include "guilib/src/projectsaveheader.h"

#include "shared/src/archive.h"
#include "shared/src/file.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tunnel-excavation.prj"));
    {
        shared::FileWriteErr out(IString(path.toStdString()));
        out.open();
        kelvor::Archive2 a(out, kelvor::Archive2::State::Save, kelvor::Archive2::Binary,
                           kelvor::Archive2::Project);
        a.init();
        kelvor::GenericSaveFileHeader::saveHeader(a, kelvorxd::ProjectSaveHeader());
        a.save("Body", QString(1 << 20, QLatin1Char('b')));
        a.cleanup();
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 100; ++i)
            out.write(block.data(), block.size());
        out.close();
    }

    QMainWindow window;
    window.setWindowTitle(kelvorxd::KelvorApplication::getLabel(true));
    auto* central = new QLabel(QStringLiteral("The main window"), &window);
    window.setCentralWidget(central);
    auto* open = new QPushButton(QStringLiteral("Open"), central);
    open->setGeometry(20, 20, 100, 30);
    bool reading = false;
    int clicksDuring = 0;
    int clicksAfter = 0;
    QObject::connect(open, &QPushButton::clicked,
                     [&] { ++(reading ? clicksDuring : clicksAfter); });
    window.resize(900, 600);
    window.move(50, 50);
    window.show();
    app.processEvents();

    kelvorxd::ProgressFile in(path);
    if (!in.open())
        return 1;
    kelvor::Archive2 a(in, kelvor::Archive2::State::Restore, kelvor::Archive2::Text,
                       kelvor::Archive2::Project);
    a.init();
    kelvorxd::ProjectSaveHeader header;
    if (!kelvorxd::ProjectSaveHeader::restoreHeader(a, &header))
        return 1;
    const QPoint at = open->mapToGlobal(QPoint(50, 15));
    QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.5; xdotool mousemove "
                                              "%1 %2 click 1; sleep 3; xdotool mousemove 0 0")
                                   .arg(at.x())
                                   .arg(at.y())});
    reading = true;
    in.startDialog(header, &window);
    a.cleanup();
    std::vector<char> buffer(256 << 10);
    bool grabbed = false;
    while (in.read(buffer.data(), buffer.size()) > 0) {
        QThread::msleep(5);
        if (!grabbed && in.headerDialog() && in.headerDialog()->value() >= 333) {
            app.processEvents();
            grabbed = QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromLocal8Bit(argv[1]));
        }
    }
    reading = false;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 2000)
        app.processEvents();
    std::printf("clicks during reading: %d, after: %d\n", clicksDuring, clicksAfter);
    return grabbed ? 0 : 1;
}
