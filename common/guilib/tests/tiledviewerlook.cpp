// The tiled viewer with three coloured tiles, P | (Q above R), for a look under a real display
// (xvfb-run -a ./tiledviewer_look<dim> shot.png [drag|menu]): the splitter handles and R's
// overlay tinted; "drag" drags over R's right band, "menu" opens P's split menu with "Split
// right" hovered, "note" shows the set note of the build. The screen is grabbed to the named PNG file after a second.
#include "guilib/src/contentwrapper.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/tiledviewerdelegate.h"
#include "guilib/src/workspaceutils.h"

#include "shared/tests/testsettings.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDropEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <cstdio>

namespace {

class LookDelegate : public kelvorxd::TiledViewerDelegate {
public:
    QWidget* getWidgetFromMenuItem(const kelvorxd::WidgetMetaData&) override { return nullptr; }
    QWidget* getWidgetFromMenuItem(const QString&) override { return nullptr; }
    QString widgetToMagicString(const QWidget*) const override { return {}; }
};

QWidget* tile(const char* name, const char* color)
{
    auto* w = new QLabel(QString::fromLatin1(name));
    w->setObjectName(QString::fromLatin1(name));
    w->setAlignment(Qt::AlignCenter);
    // Palette and font rather than a style sheet, which would reach the tile's menus too.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(QLatin1String(color)));
    w->setPalette(palette);
    QFont font = w->font();
    font.setPixelSize(28);
    w->setFont(font);
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    // The note writes its setting: into a store of its own, never the user's.
    shared::test::SettingsRedirect settings;
    QApplication app(argc, argv);
    LookDelegate delegate;
    kelvorxd::TiledViewer viewer(delegate, 0, nullptr);
    viewer.setWindowTitle(QStringLiteral("Tiled viewer"));
    viewer.resize(720, 480);
    viewer.init();
    QWidget* p = tile("P", "lightsteelblue");
    QWidget* q = tile("Q", "khaki");
    QWidget* r = tile("R", "pink");
    viewer.replaceWidgetInFocusTile(*p);
    viewer.addWidgetToWidget(*q, *p, kelvorxd::TiledViewer::right);
    viewer.addWidgetToWidget(*r, *q, kelvorxd::TiledViewer::bottom);
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    viewer.show();
    QCoreApplication::processEvents();
    QMimeData data;
    QMenu* menu = nullptr;
    kelvorxd::SetWarningDialog* note = nullptr;
    if (mode == QLatin1String("note")) {
        note = new kelvorxd::SetWarningDialog(&viewer);
        note->open();
    } else if (mode == QLatin1String("drag")) {
        QDragEnterEvent enter(QPoint(r->width() - 4, r->height() / 2), Qt::CopyAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        viewer.dragEnter(&enter, r);
    } else if (mode == QLatin1String("menu")) {
        menu = viewer.tileMenuForWidget(*p);
        menu->popup(p->mapToGlobal(QPoint(40, 60)));
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Split right")) {
                menu->setActiveAction(a);
                Q_EMIT menu->hovered(a);
            }
    } else {
        auto* wrapper = viewer.getWrapper(r);
        wrapper->setOverlayTint(kelvorxd::ContentWrapper::accept);
        wrapper->setOverlayRegion(kelvorxd::ContentWrapper::right);
        wrapper->setOverlayID(QStringLiteral("drop"));
        wrapper->setOverlay(true);
    }
    if (qEnvironmentVariableIsSet("LOOK_DEBUG"))
        for (QWidget* w : viewer.findChildren<QWidget*>())
            std::fprintf(stderr, "%s %d %d,%d %dx%d\n", qPrintable(w->objectName()), w->isVisible(),
                         w->x(), w->y(), w->width(), w->height());
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &viewer, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        QRect area = viewer.frameGeometry().united(menu ? menu->geometry() : QRect());
        if (note)
            area = note->frameGeometry();
        status = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file)
                     ? 0
                     : 1;
        app.quit();
    });
    app.exec();
    return status;
}
