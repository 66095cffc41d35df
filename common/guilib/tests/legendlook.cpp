// Two plot legends drawn into an 800x600 image (xvfb-run -a tests/legend_look3d shot.png): one
// docked left with the step, date, view and customer lines of a fake process list, one
// floating on a dark plot with its heading turned white. A look, not a test.
#include "guilib/src/legend.h"

#include "guilib/src/kelvorapplication.h"
#include "shared/tests/testsettings.h"

#include "viewframe/src/view.h"
#include "viewshape/src/display.h"
#include "viewshape/src/displayproperties.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

using namespace kelvorxd;

namespace {
class LookProcesses : public LegendProcessSource {
public:
    QList<QPair<QString, quint64>> getStepNumbers() const override
    {
        return {{QStringLiteral("mechanical"), 12000}, {QStringLiteral("thermal"), 40}};
    }
    QList<QPair<QString, double>> getModelTimes() const override
    {
        return {{QStringLiteral("thermal"), 3600.5}};
    }
};
} // namespace

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    Display::prepareApplication();
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("legend.png");
    const LookProcesses processes;
    Legend::setProcessSource(&processes);

    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    Display display;
    display.resize(800, 600);
    AttLine* outline = display.getProperties()->getOutline();
    outline->setWidth(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(400, 0, 400, 600), QColor(20, 30, 60));

    Legend docked(outline, nullptr, false);
    for (AttText* t : {&docked.step(), &docked.time(), &docked.modelTime(), &docked.viewInfo(),
                       &docked.customer()}) {
        // Sizes are thousandths of the legend's width: 60 gives 12-pixel lines at 200 pixels.
        t->setBool(true);
        t->setSize(60);
    }
    docked.setViewDip(true);
    docked.setStepNumber(12000);
    docked.setCustomerTitle(QStringLiteral("Slope stability, stage 2"), QStringLiteral("Site B"));
    docked.setExtent(QRect(0, 0, 200, 600));
    painter.setBackground(Qt::white);
    docked.render(painter, &display);
    docked.renderLast(painter);

    Legend floating(outline, nullptr, false);
    floating.setPlacement(Legend::LegendFloat);
    floating.setStepNumber(12000);
    floating.step().setBool(true);
    floating.step().setSize(60);
    floating.step().setColor(Qt::yellow);
    floating.setExtent(QRect(480, 300, 240, 200));
    painter.setBackground(QColor(20, 30, 60));
    floating.render(painter, &display);
    floating.renderLast(painter);
    painter.end();
    return image.save(out, "PNG") ? 0 : 1;
}
