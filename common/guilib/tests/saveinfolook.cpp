// The save-file information window of a saved state with its model-state and program-settings
// entries, grabbed to a PNG under a real display (xvfb-run -a tests/saveinfo_look3d shot.png):
// a look, not a test.
#include "guilib/src/saveinfowidget.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/projectsaveheader.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>

using namespace kelvorxd;

// Fills a SaveInfoHeader by hand, shows it in a SaveInfoWidget and saves a picture of the screen's
// upper left corner. The first argument names the picture; without it saveinfo.png goes to the
// working directory. The timer's callback runs inside the event loop, takes the picture and ends
// the program.
int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("saveinfo.png");
    SaveInfoHeader header;
    header.totalCycles_ = 12000;
    header.superCycles_ = 4;
    header.size_ = 25300000;
    header.fullPath_ = QStringLiteral("/home/user/models/slope/stage2.sav");
    header.modelInfo_[QStringLiteral("ball count")] = QStringList{"1200", "Balls"};
    header.modelInfo_[QStringLiteral("ball radius|#|mean")] = QStringList{"0.05", "Mean radius"};
    header.modelInfo_[QStringLiteral("zone count")] = QStringList{"8000", "Zones"};
    header.programInfo_[QStringLiteral("echo")] = QStringList{"on", "Echo"};
    header.programInfo_[QStringLiteral("threads")] = QStringList{"automatic", "Threads"};
    header.numEntries_ = 8;
    header.maxLength_ = 24;
    SaveInfoWidget window(QStringLiteral("stage2.sav"), header, nullptr);
    window.resize(window.sizeHint());
    window.move(30, 30);
    window.show();
    // The delay gives the window time to be mapped and painted before the grab. Capturing by
    // reference works because main is still inside exec() when this runs. The quit stands outside
    // the screen check, so the program ends without a screen too.
    QTimer::singleShot(800, [&] {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).copy(0, 0, 560, 520).save(out, "PNG");
        QCoreApplication::quit();
    });
    return app.exec();
}
