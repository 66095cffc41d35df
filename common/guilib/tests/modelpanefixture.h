// The Model pane tests' model objects: a type of the test whose connection offers mouse modes
// and commands, labelled and not (the demo type offers none), and an operation with a mode
// action over the types it is given. ModelRegistries makes both registries for one test, so
// each test starts with none registered (kelvorRegisterViewDemo then registers the demo type
// and operation into them).
#pragma once

#include "viewshape/src/modelobject.h"

#include <QtWidgets/QAction>

#include <memory>
#include <utility>
#include <vector>

namespace kelvorxd::test {

// The (label, text) of an action a TestBrickType connection offers (mouse modes are
// checkable).
struct TestActionSpec {
    const char* label;
    const char* text;
};

class TestBrickConnection : public ModelObjectConnection {
public:
    using ModelObjectConnection::ModelObjectConnection;
    using ModelObjectConnection::hasSelection;
    bool hasSelection() const override { return selected_; }
    bool existsInModel() const override { return true; }
    bool selected_ = false;
};

class TestBrickType : public ModelObjectType {
public:
    explicit TestBrickType(std::vector<TestActionSpec> modes = {}, std::vector<TestActionSpec> commands = {},
                           int id = 902, const QString& name = QStringLiteral("Test Brick"))
        : ModelObjectType(id), modes_(std::move(modes)), commands_(std::move(commands)), name_(name)
    {
    }
    ModelObjectType* instantiate() const override
    {
        return new TestBrickType(modes_, commands_, id_, name_);
    }
    QString publicName() const override { return name_; }
    QString publicNamePlural() const override { return name_ + QLatin1Char('s'); }
    ModelObjectConnection* createModelObjectConnection(QObject* parent, ModelActionList* mouseModes,
                                                       ModelActionList* commands) const override
    {
        auto* connection = new TestBrickConnection(parent);
        for (const TestActionSpec& m : modes_) {
            auto* action = new QAction(QString::fromLatin1(m.text), connection);
            action->setCheckable(true);
            mouseModes->emplace_back(QString::fromLatin1(m.label), action);
        }
        for (const TestActionSpec& c : commands_)
            commands->emplace_back(QString::fromLatin1(c.label),
                                   new QAction(QString::fromLatin1(c.text), connection));
        return connection;
    }

private:
    std::vector<TestActionSpec> modes_;
    std::vector<TestActionSpec> commands_;
    QString name_;
};

class TestModeOperation : public ModelOperation {
public:
    TestModeOperation(int id, const QString& name, float weight)
        : ModelOperation(id), name_(name), mode_(new QAction(name, this)), do_(new QAction(name + QStringLiteral(" Do"), this))
    {
        setSortWeight(weight);
    }
    ModelOperation* instantiate(ModelOperation* parent) const override
    {
        auto* op = new TestModeOperation(operationId(), name_, sortWeight());
        op->setParent(parent);
        op->addMots(this);
        return op;
    }
    QString getPluginName() const override { return name_; }
    QString publicName() const override { return name_; }
    QAction* getModeAction() const override { return mode_; }
    QAction* getDoAction() const override { return do_; }

private:
    QString name_;
    QAction* mode_;
    QAction* do_;
};

struct ModelRegistries {
    ModelObjectTypeRegistry types_;
    ModelOperationRegistry operations_;
};

} // namespace kelvorxd::test
