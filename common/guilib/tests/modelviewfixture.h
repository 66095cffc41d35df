// What the tests of the Model pane's view, its types and operations and its project record
// share: a model plot item of the test (LayerItem: a plug-in name of its own, the drawing
// offset it was given, and a render that logs the offset it draws with or throws), a type whose
// items are LayerItems (LayerType), a page whose listed items the test sets (ListingPage), a
// view whose picks, anti-aliasing answer, modifiers and range starts the test controls
// (ScriptedDisplay), and the suite around them: the application, the fake engine, the test main
// window and fresh model registries per test.
#pragma once

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modeldisplay.h"
#include "guilib/src/modelpage.h"
#include "guilib/tests/modelpanefixture.h"
#include "drawitem/src/plotitemregistry.h"
#include "viewgrund/tests/suiteapplication.h"
#include "viewshape/src/modelplotitem.h"

#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kelvorxd::test {

class LayerItem : public ModelPlotItem {
public:
    explicit LayerItem(const QString& name = QStringLiteral("Layer"), int mpiType = 0,
                       QObject* parent = nullptr)
        : ModelPlotItem(parent), name_(name), mpiType_(mpiType)
    {
    }
    QString getPluginName() const override { return name_; }
    IString getName() const override { return IString(name_.toStdString()); }
    QString getKeyword() const override { return name_.toLower(); }
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new LayerItem(name_, mpiType_, parent);
        item->cutPlane_ = cutPlane_;
        item->clipBox_ = clipBox_;
        return item;
    }
    int getMpiType() const override { return mpiType_; }
    bool supportsColorMap() const override { return true; }
    bool usesCutPlane() const override { return cutPlane_; }
    bool usesClipBox() const override { return clipBox_; }
    float getDrawingOffset() const override { return offset_; }
    void setDrawingOffset(float offset) override { offset_ = offset; }
    uint32_t render(RenderTarget*, int, uint32_t firstPick) override
    {
        if (log_)
            log_->push_back({name_, offset_});
        if (throws_)
            throw std::runtime_error("drawing failed");
        return firstPick + 1;
    }

    struct Drawn {
        QString name;
        float offset;
    };
    std::vector<Drawn>* log_ = nullptr;
    bool throws_ = false;
    bool cutPlane_ = false;
    bool clipBox_ = false;

private:
    QString name_;
    int mpiType_;
    float offset_ = 0.5f;
};

// A type whose plot items are the registered model items of the names given.
class LayerType : public ModelObjectType {
public:
    LayerType(int id, const QString& name, QStringList items)
        : ModelObjectType(id), name_(name), items_(std::move(items))
    {
    }
    ModelObjectType* instantiate() const override { return new LayerType(id_, name_, items_); }
    QString publicName() const override { return name_; }
    QString publicNamePlural() const override { return name_ + QLatin1Char('s'); }
    QStringList plotItemIDs() const override { return items_; }
    ModelObjectConnection* createModelObjectConnection(QObject* parent, ModelActionList*,
                                                       ModelActionList*) const override
    {
        auto* connection = new TestBrickConnection(parent);
        connection->selected_ = selected_;
        return connection;
    }
    bool selected_ = false;

private:
    QString name_;
    QStringList items_;
};

// A page whose entry lists listed_ (the items of the model plot-item tree, in its order).
class ListingPage : public KelvorModelPage {
public:
    using KelvorModelPage::KelvorModelPage;
    void getListedPlotItems(QList<ModelPlotItem*>* list) const override
    {
        if (list)
            *list = listed_;
    }
    QList<ModelPlotItem*> listed_;
};

// A view whose pick answer, anti-aliasing answer and held modifiers the test sets; the range
// starts it is asked for are recorded (name, press position, button, buttons, modifiers).
class ScriptedDisplay : public ModelDisplay {
public:
    using ModelDisplay::ModelDisplay;
    std::vector<uint32_t> getPIndices(const QPoint&, int radius) override
    {
        radii_.push_back(radius);
        return picks_;
    }
    bool testAntialiasing() override { return antialiasing_; }

    struct Start {
        QString name;
        QPoint pos;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<Start> starts_;
    std::vector<uint32_t> picks_;
    std::vector<int> radii_;
    bool antialiasing_ = false;
    Qt::KeyboardModifiers modifiers_ = Qt::NoModifier;

    void press(QMouseEvent* event) { mousePressEvent(event); }
    void move(QMouseEvent* event) { mouseMoveEvent(event); }
    void release(QMouseEvent* event) { mouseReleaseEvent(event); }
    void context(QContextMenuEvent* event) { contextMenuEvent(event); }

protected:
    Qt::KeyboardModifiers queryModifiers() const override { return modifiers_; }
    void startRange(const QString& name, QMouseEvent* start) override
    {
        starts_.push_back({name, start->pos(), start->button(), start->buttons(), start->modifiers()});
    }
};

class ModelViewTest : public ::testing::Test {
protected:
    static void startSuite(const char* name)
    {
        suite_.start(name);
        program_ = new FakeProgram;
        GuiProgram::global_->setProgram(program_);
    }
    static void TearDownTestSuite()
    {
        GuiProgram::global_->setProgram(nullptr);
        delete program_;
        suite_.stop();
    }
    void SetUp() override { window_ = std::make_unique<TestMainWindow>(); }
    void TearDown() override
    {
        pages_.clear();
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Registers the model items of the names given (their mpi type is their index + 1).
    static void registerItems(const QStringList& names)
    {
        for (int i = 0; i < names.size(); ++i)
            PlotItemRegistry::instance()->addModelPlotItem(new LayerItem(names[i], i + 1));
    }
    template <typename P = ListingPage>
    P* makePage()
    {
        auto* page = new P(nullptr);
        page->finishConstruction();
        pages_.emplace_back(page);
        return page;
    }
    // The plug-in names of the view's items in draw order.
    static QStringList names(const Display& display)
    {
        QStringList out;
        for (int i = 0; i < display.size(); ++i)
            out << display.get(i)->getPluginName();
        return out;
    }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline FakeProgram* program_ = nullptr;
    std::unique_ptr<TestMainWindow> window_;
    std::unique_ptr<ModelRegistries> registries_ = std::make_unique<ModelRegistries>();
    std::vector<std::unique_ptr<KelvorModelPage>> pages_;
};

} // namespace kelvorxd::test
