// The tiled viewer with three coloured tiles, P | (Q above R), for a look under a real display
// (xvfb-run -a ./tiledviewer_look<dim> shot.png): the splitter handles, and R's overlay tinted
// for a drop at its right side. The window is grabbed to the named PNG file after a second.
#include "guilib/src/contentwrapper.h"
#include "guilib/src/tiledviewer.h"
#include "guilib/src/tiledviewerdelegate.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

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
    w->setStyleSheet(QStringLiteral("background:%1; font-size:28px").arg(QLatin1String(color)));
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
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
    auto* wrapper = viewer.getWrapper(r);
    wrapper->setOverlayTint(kelvorxd::ContentWrapper::accept);
    wrapper->setOverlayRegion(kelvorxd::ContentWrapper::right);
    wrapper->setOverlayID(QStringLiteral("drop"));
    wrapper->setOverlay(true);
    viewer.show();
    if (qEnvironmentVariableIsSet("LOOK_DEBUG"))
        for (QWidget* w : viewer.findChildren<QWidget*>())
            std::fprintf(stderr, "%s %d %d,%d %dx%d\n", qPrintable(w->objectName()), w->isVisible(),
                         w->x(), w->y(), w->width(), w->height());
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 0;
    QTimer::singleShot(1000, &viewer, [&] {
        status = viewer.grab().save(file) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
