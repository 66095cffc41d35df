// The object tree's overflow search dialog with a filtered list and one name selected, grabbed
// to a PNG under a real display (xvfb-run -a tests/overflow_look3d shot.png): a look, not a test.
#include "guilib/src/searchoverflowwidget.h"

#include "guilib/src/kelvorapplication.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

using namespace kelvorxd;

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    shared::Settings::useApplication(KELVOR_ENGINE_KEY);
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("overflow.png");
    std::vector<QString> names;
    for (int i = 0; i < 600; ++i)
        names.push_back(QStringLiteral("%1 %2 velocity").arg(i % 3 ? "ball" : "zone").arg(i));
    SearchOverflowWidget dialog(nullptr, QStringLiteral("ball"), names, nullptr);
    dialog.results()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog.searchEdit()->setText(QStringLiteral("ball \"1 v\""));
    dialog.doSearch();
    dialog.results()->item(1)->setSelected(true);
    dialog.resize(420, 360);
    dialog.move(40, 40);
    QTimer::singleShot(800, [&] {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).copy(0, 0, 520, 460).save(out, "PNG");
        dialog.reject();
    });
    dialog.exec();
    return 0;
}
