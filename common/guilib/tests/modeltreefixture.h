// The Model pane tree tests' world: ModelTreeWorld, the test main window with a Model page
// whose operation offers three test types (911 "Alpha Type", 912 "Beta Type", 913 "Gamma
// Type"), 911 and 912 made mutually exclusive, the Model module, and the page's data-type
// changes recorded; ModelPaneSuite, the suites' application with a fake engine program.
#pragma once

#include "guihost/src/fakeprogram.h"
#include "guihost/src/testmainwindow.h"
#include "guiengine/src/guiprogram.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/modelframe.h"
#include "guilib/src/modelmodule.h"
#include "guilib/src/modelpage.h"
#include "guilib/tests/modelpanefixture.h"
#include "guilib/tests/modeltreeitem.h"
#include "viewgrund/tests/suiteapplication.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace kelvorxd::test {

constexpr int alphaType = 911;
constexpr int betaType = 912;
constexpr int gammaType = 913;

struct ModelTreeWorld {
    ModelTreeWorld()
    {
        auto* op = new TestModeOperation(9101, QStringLiteral("Tree Op"), 1.0f);
        const std::pair<int, const char*> types[] = {
            {alphaType, "Alpha Type"}, {betaType, "Beta Type"}, {gammaType, "Gamma Type"}};
        for (const auto& [id, name] : types) {
            auto* type = new TestBrickType({}, {}, id, QString::fromLatin1(name));
            registries_.types_.registerModelObjectType(type);
            op->addObjectType(type);
        }
        registries_.operations_.registerModelOperation(op);
        ModelPage::mutexMotEnabledList_ = {{alphaType, betaType}};
        page_ = std::make_unique<KelvorModelPage>(nullptr);
        page_->finishConstruction();
        QObject::connect(page_->dataTypeComboAction(), &DataTypeComboAction::changeCombo,
                         [this](const QString& text) { dataTypeRequests_ << text; });
    }
    ~ModelTreeWorld()
    {
        page_.reset();
        ModelPage::mutexMotEnabledList_.clear();
    }
    // Makes the type of that public name the page's target data type (in its combos too);
    // the requests recorded so far are dropped.
    void setTarget(const char* publicName)
    {
        page_->dataTypeComboAction()->defaultSelection_ = QString::fromLatin1(publicName);
        page_->dataTypeComboAction()->setCurrentText(QString::fromLatin1(publicName));
        dataTypeRequests_.clear();
    }

    TestMainWindow window_;
    ModelRegistries registries_;
    // Its last active display is the current page's view.
    KelvorModelModule module_;
    std::unique_ptr<KelvorModelPage> page_;
    QStringList dataTypeRequests_;
};

// The base of the Model pane tree suites: the program's application and a fake engine program
// while a suite runs; each test's posted deletions are carried out after it.
class ModelPaneSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_.start("modelpane_tests");
        program_ = new FakeProgram;
        GuiProgram::global_->setProgram(program_);
    }
    static void TearDownTestSuite()
    {
        GuiProgram::global_->setProgram(nullptr);
        delete program_;
        program_ = nullptr;
        suite_.stop();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static inline guitest::SuiteApplication<KelvorApplication> suite_;
    static inline FakeProgram* program_ = nullptr;
};

} // namespace kelvorxd::test
