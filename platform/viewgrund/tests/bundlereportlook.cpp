// The pack report of a project with its data, save and command files, one file missing, one
// changed since its save and one from outside the project, grabbed to a PNG under a real
// display (xvfb-run -a bin/bundlereport_look shot.png): a look, not a test.
#include "viewgrund/src/bundlereportdialog.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bundle.png");
    const QMap<QString, uchar> report{
        {QStringLiteral("tunnel.prj                         4096 1/2/26 3:04 AM"), 0x17},
        {QStringLiteral("data/excavate.dat                  2210 1/2/26 3:01 AM"), 0x23},
        {QStringLiteral("data/mesh.dat                     18544 12/28/25 9:12 PM"), 0x03},
        {QStringLiteral("data/support.dat                      0 "), 0x01},
        {QStringLiteral("saves/stage1.sav               52428800 1/2/26 2:55 AM"), 0x0b},
        {QStringLiteral("external/stage1-3f9a0c21d4e7.txt    143 1/2/26 3:05 AM"), 0x02},
        {QStringLiteral("external/materials.dat              812 11/3/25 10:40 AM"), 0x02},
    };
    kelvor::BundleReportDialog dialog(QStringLiteral("zorv3d"), QStringLiteral("zorv3d 9.00.184"),
                                      QStringLiteral("/home/user/models/tunnel/tunnel.prj"), report,
                                      nullptr);
    dialog.move(20, 20);
    QTimer::singleShot(800, [&] {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0)
                .copy(0, 0, dialog.width() + 40, dialog.height() + 40)
                .save(out, "PNG");
        dialog.reject();
    });
    dialog.exec();
    return 0;
}
