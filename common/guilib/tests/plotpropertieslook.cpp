// A plot page's panels (the defaults instance, with "Legend") beside the global plot panels,
// grabbed to a PNG under a real display (xvfb-run -a tests/plotproperties_look3d shot.png): a
// look, not a test. The movie index is greyed while its box is clear; the legend's own panels
// are closed so that the page's panels fit.
#include "guilib/src/globalplotpageproperties.h"
#include "guilib/src/plotpageproperties.h"

#include "shared/tests/testsettings.h"
#include "viewframe/src/attributewidget.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using namespace kelvorxd;

namespace {

// A titled column of the panels that make gives, in a scrolling box.
QWidget* column(const QString& title, QWidget* parent,
                const std::function<QList<AttributeWidget*>(QWidget*)>& make)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), w));
    auto* container = new AttributeWidgetContainer(w);
    AttributeWidgetBox* box = container->getBox();
    const QList<AttributeWidget*> panels = make(box->getContentWidget());
    for (AttributeWidget* p : panels)
        for (QWidget* child : p->getContentWidgets())
            if (auto* sub = qobject_cast<AttributeWidget*>(child); sub && p->getTitle() == "Legend")
                sub->setOpen(false);
    box->addAttributeWidgets(panels);
    layout->addWidget(container, 1);
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    QApplication app(argc, argv);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("plotproperties.png");
    PlotPageProperties page(nullptr, true);
    GlobalPlotPageProperties global(nullptr, false);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(column(QStringLiteral("Plot page"), &window,
                             [&page](QWidget* parent) { return page.addControls(parent, true); }));
    layout->addWidget(column(QStringLiteral("All plots"), &window, [&global](QWidget* parent) {
        return global.addControls(parent, true);
    }));
    window.resize(980, 860);
    window.show();
    QTimer::singleShot(500, [&] {
        window.grab().save(out, "PNG");
        QCoreApplication::quit();
    });
    return app.exec();
}
