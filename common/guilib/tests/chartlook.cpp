// A history chart and a table chart side by side, each in a display with a plot legend at its
// right, drawn into a 1520x500 image (xvfb-run -a tests/chart_look3d shot.png). The engine is
// a fake one: two histories sampled every 10 steps over 2000 steps (a decaying velocity and an
// unbalanced force with a gap where it was not recorded) and two tables. A look, not a test.
#include "guilib/src/plotitemhist.h"
#include "guilib/src/plotitemtable.h"

#include "guilib/tests/chartfakes.h"

#include "guihost/src/fakeprogram.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/legend.h"
#include "shared/tests/testsettings.h"

#include "drawitem/src/di2chart.h"
#include "viewframe/src/attributes.h"
#include "viewshape/src/display.h"
#include "viewshape/src/displayproperties.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

using namespace kelvorxd;
using namespace kelvorxd::test;

namespace {

// Draws the item in a display of the size at the corner, with a legend at its right.
void drawCell(QPainter& painter, PlotItem* item, const QPoint& corner, const QSize& plot, int legendWidth)
{
    Display display;
    display.resize(plot);
    display.add(item, true);
    painter.drawImage(corner, display.grabImage(plot));
    Legend legend(display.getProperties()->getOutline(), nullptr, false);
    // Sizes are thousandths of the legend's width: 60 gives 12-pixel lines at 200 pixels.
    legend.caption().setSize(60);
    legend.setExtent(QRect(corner + QPoint(plot.width(), 0), QSize(legendWidth, plot.height())));
    legend.render(painter, &display);
    item->renderLegend(painter, &legend);
    legend.renderLast(painter);
}

} // namespace

int main(int argc, char** argv)
{
    shared::test::SettingsRedirect settings;
    Display::prepareApplication();
    KelvorApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chart.png");

    FakeHistoryList histories;
    histories.add(QStringLiteral("vel"), QStringLiteral("Velocity"));
    histories.add(QStringLiteral("force"), QStringLiteral("Unbalanced force"));
    for (int n = 0; n <= 200; ++n) {
        const double step = 10.0 * n;
        const bool recorded = n < 60 || n > 120;
        histories.records_.push_back({uint64_t(step),
                                      {std::exp(-step / 600.0) * std::cos(step / 80.0), 0.6 * std::exp(-step / 400.0)},
                                      {true, recorded}});
    }
    FakeTableList tables;
    QVector<DVect2> curve;
    QVector<DVect2> line;
    for (int i = 0; i <= 40; ++i) {
        const double x = i * 0.25;
        curve << DVect2(x, std::sin(x) * 4.0);
        line << DVect2(x, x * 0.8 - 4.0);
    }
    tables.add(QStringLiteral("wave"), QStringLiteral("Wave"), curve);
    tables.add(QStringLiteral("ramp"), QStringLiteral("Ramp"), line);

    FakeProgram program;
    program.registerInterface(QString::fromLatin1(historyListName),
                              static_cast<IHistoryList*>(&histories), false);
    program.registerInterface(QString::fromLatin1(tableListName), static_cast<kelvor::ITableList*>(&tables), false);
    GuiProgram::global_->setProgram(&program);

    QImage image(1520, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        auto* hist = new PlotItemHist;
        hist->addHistory(QStringLiteral("vel"));
        hist->addHistory(QStringLiteral("force"));
        hist->setVsRangeCaption(true);
        hist->getVsCaption().setSize(45);
        hist->getChart()->setGrid(true);
        drawCell(painter, hist, QPoint(0, 0), QSize(500, 500), 260);
        auto* table = new PlotItemTable;
        table->addTable(QStringLiteral("wave"));
        table->addTable(QStringLiteral("ramp"));
        drawCell(painter, table, QPoint(760, 0), QSize(500, 500), 260);
    }
    GuiProgram::global_->setProgram(nullptr);
    return image.save(out, "PNG") ? 0 : 1;
}
