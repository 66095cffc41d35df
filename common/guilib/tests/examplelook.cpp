// The examples browser with a filtered list over a small fixture application folder, for a
// look under a real display (xvfb-run -a ./example_look<dim> shot.png): the code check list,
// a filter word, the filtered names and the open settings. The screen is grabbed after a
// second, then the program ends without opening anything.
#include "guilib/src/examplewidget.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    shared::test::SettingsRedirect settings;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("doc"));
    QFile index(dir.filePath(QStringLiteral("doc/out_examples.txt")));
    if (!index.open(QIODevice::WriteOnly))
        return 1;
    for (const char* name :
         {"Slope stability (BROM3D)", "Slope stability with water (BROM3D)",
          "Tunnel lining (BROM3D)", "Retaining wall (BROM3D)", "Bench mark (COMMON3D)",
          "Flow coupled slope (COUPLING)", "Joint shear (JOX3D)", "Planar slope (JOX2D)"})
        index.write(QByteArray("project|pages/p.html|/examples/") + name + "|p.prj\n");
    index.close();
    kelvorxd::ExampleWidget::setApplicationFolder(dir.path());
    kelvorxd::ExampleWidget::setStarter([](const QString&, const QStringList&) { return true; });
    QWidget window;
    window.resize(900, 700);
    window.show();
    auto* widget = new kelvorxd::ExampleWidget(&window);
    QStandardItemModel* codes = widget->checkList()->checkModel();
    for (int row = 1; row < codes->rowCount(); ++row)
        codes->item(row)->setCheckState(Qt::Checked);
    widget->filterEdit()->setText(QStringLiteral("slope"));
    widget->doFilterAndSearch();
    widget->show();
    QTimer::singleShot(1000, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
        std::printf("%s %s\n", ok ? "wrote" : "could not write", argv[1]);
        delete widget;
        app.quit();
    });
    return app.exec();
}
