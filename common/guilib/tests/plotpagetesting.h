// What the plot page tests share: one application per suite (prepared for displays), the test
// main window, the real plot module with its tables, the default page properties, and pages made
// as the module makes them. RecordingDevice is a paint device that records the texts and lines
// drawn on it with the painter's font and where they land; LegendItem is a plot item that
// records its legend passes.
#pragma once

#include "guihost/src/testmainwindow.h"

#include "drawitem/src/plotitem.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/tests/titlesettings.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/plotpageproperties.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/src/display.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QTextItem>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvorxd::plottest {

class PlotPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance())
            Display::prepareApplication();
        suite_.start("plotpage_test");
    }
    static void TearDownTestSuite() { suite_.stop(); }
    void SetUp() override
    {
        window_ = new test::TestMainWindow;
        module_ = new PlotModule;
        defaults_ = new PlotPageProperties(nullptr, true);
        kelvor::guibase::setTestModeSource([]() { return true; });
    }
    void TearDown() override
    {
        for (const QPointer<PlotPage>& page : pages_)
            delete page.data();
        pages_.clear();
        delete defaults_;
        delete module_;
        delete window_;
        kelvor::guibase::setTestModeSource({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A page as the module makes one: constructed, then initialised with the name.
    PlotPage* makePage(const QString& name, unsigned id = 0, bool withID = true)
    {
        auto* page = new PlotPage(id, withID, nullptr);
        page->initialize(name);
        pages_ << page;
        return page;
    }
    // A plot the module made and then hid (out of its tables, its name and ID still held).
    void makeHidden(const QString& name, unsigned id)
    {
        PlotPage* page = module_->create(id, name, false, true);
        module_->onHidePlot(page->getKelvorDock());
        QCoreApplication::processEvents();
    }
    // The module's name table as sorted "name=ID" texts.
    QStringList nameTable() const
    {
        QStringList out;
        const PlotModule::NameMap& names = module_->getNameMap();
        for (auto it = names.begin(); it != names.end(); ++it)
            out << it.key() + QLatin1Char('=') + QString::number(it.value()->getID());
        out.sort();
        return out;
    }
    QList<unsigned> idTable() const
    {
        QList<unsigned> out;
        const PlotModule::IDMap& ids = module_->getIDMap();
        for (auto it = ids.begin(); it != ids.end(); ++it)
            out << it.key();
        std::sort(out.begin(), out.end());
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    test::TestMainWindow* window_ = nullptr;
    PlotModule* module_ = nullptr;
    PlotPageProperties* defaults_ = nullptr;
    QList<QPointer<PlotPage>> pages_;
};

// What a painter drew: texts with their baseline point on the device and the font's pixel size,
// and lines.
struct DrawnText {
    QString text;
    QPointF at;
    int pixelSize = 0;
};

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
        if (state.state() & QPaintEngine::DirtyFont)
            font_ = state.font();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts_.push_back({item.text(), transform_.map(p), item.font().pixelSize()});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines_.push_back(transform_.map(lines[i]));
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts_;
    std::vector<QLineF> lines_;

private:
    QTransform transform_;
    QFont font_;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    RecordingEngine& engine() const { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() / 4;
        case PdmHeightMM:
            return size_.height() / 4;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 32;
        }
    }

private:
    QSize size_;
    mutable RecordingEngine engine_;
};

// A plot item that records its legend passes into a shared log.
class LegendItem : public PlotItem {
public:
    LegendItem(const QString& name, QStringList* log) : name_(name), log_(log) {}
    QString getPluginName() const override { return QStringLiteral("LegendItem"); }
    IString getName() const override { return IString(name_); }
    QString getKeyword() const override { return QStringLiteral("legend-item"); }
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new LegendItem(name_, log_);
        item->setParent(parent);
        return item;
    }
    void renderLegend(QPainter&, LegendBase*) override { *log_ << name_; }

private:
    QString name_;
    QStringList* log_;
};

} // namespace kelvorxd::plottest
