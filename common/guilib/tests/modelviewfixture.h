// What the tests of the Model pane's view, its types and operations and its project record
// share: the view's test objects (modelviewitems.h) and the suite around them: the application,
// the fake engine, the test main window and fresh model registries per test.
#pragma once

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/tests/modelpanefixture.h"
#include "guilib/tests/modelviewitems.h"
#include "drawitem/src/plotitemregistry.h"
#include "viewgrund/tests/suiteapplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvorxd::test {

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
