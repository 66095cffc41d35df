// The engine library as the program meets it: its exports, and the engine object through
// IProgram and IKernel only (linked against the library, whose other symbols are hidden).
#include "zazevavir/tests/fakeprogram.h"

#include "base/src/baseexception.h"
#include "kernel/interface/iident.h"
#include "kernel/interface/iinputrecord.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/inoticemanager.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/isettings.h"
#include "kernel/src/buildinfo.h"
#include "kernel/src/interfacenames.h"
#include "matlawutil/include/modellist.h"
#include "models/registration.h"
#include "zazevavir/src/exports.h"

#include <QtCore/QSettings>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

ENGINETEST_SETTINGS_ENVIRONMENT();

using kelvor::IProgram;

using enginetest::Destroy;
using Engine = std::unique_ptr<IProgram, Destroy>;

Engine create()
{
    return Engine(static_cast<IProgram*>(createInstance()));
}

TEST(EngineExports, NameAndVersions)
{
    EXPECT_STREQ(getName(), KELVOR_DIM == 3 ? "zorv3d" : "zorv2d");
    EXPECT_EQ(getMajorVersion(), 900);
    EXPECT_EQ(getMinorVersion(), 184);
    // The validation switch is exported too (this test links only the exports), true at load.
    EXPECT_TRUE(bEnableValidation);
}

// Run under the sanitizer builds: neither path may leak or touch freed memory.
TEST(EngineExports, CreateThenDestroyWithAndWithoutInitialize)
{
    for (int round = 0; round < 2; ++round) {
        Engine bare = create();
        ASSERT_TRUE(bare);
        bare.reset();

        enginetest::FakeInput input;
        enginetest::FakeOutput output;
        Engine engine = create();
        ASSERT_TRUE(engine);
        EXPECT_FALSE(engine->getIKernel()->initialize(&input, &output))
            << output.seen.join('\n').toStdString();
        EXPECT_EQ(QString(engine->getName()), QString::fromLatin1(getName()));
        EXPECT_EQ(engine->getCodeVersion(), 900u);
        EXPECT_EQ(engine->getUpdateVersion(), 184u);
        EXPECT_EQ(engine->getIKernelInput(), &input);
        EXPECT_EQ(engine->getIKernelOutput(), &output);
        EXPECT_TRUE(engine->getIKernel()->disconnectFromInterface());
        EXPECT_EQ(engine->getIKernelOutput(), nullptr);
        EXPECT_EQ(engine->getIKernelInput(), nullptr);
        // Start-up writes nothing but a warning (and a notice) for each module plug-in that is
        // not there, and the echo of the persistent lines it replays.
        QStringList rest;
        for (const QString& s : output.seen)
            if (!s.startsWith(QLatin1String("+++ ")) && !s.startsWith(QLatin1String("notice ")))
                rest << s;
        const QString prompt = QString::fromLatin1(getName()) + QLatin1Char('>');
        EXPECT_EQ(rest,
                  (QStringList{prompt + "model deterministic on\n", prompt + "model precision 6\n",
                               prompt + "model random 10000\n"}))
            << output.seen.join('\n').toStdString();
    }
}

TEST(EngineRegistry, KernelIsFoundUnderItsTypeName)
{
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    Engine engine = create();
    ASSERT_FALSE(engine->getIKernel()->initialize(&input, &output));
    const QString name = QStringLiteral("N6kelvor7IKernelE");
    EXPECT_EQ(engine->findInterface(name), static_cast<void*>(engine->getIKernel()));
    const IProgram& constEngine = *engine;
    EXPECT_EQ(constEngine.findInterface(name), engine->findInterface(name));
    EXPECT_EQ(kelvor::findInterface<kelvor::IKernel>(engine.get()), engine->getIKernel());

    auto* ident = kelvor::findInterface<kelvor::IIdent>(engine.get());
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(ident->getCodeVersion(), 900u);
    EXPECT_EQ(ident->getRegistryString(), QString::fromLatin1(kelvorxd::buildinfo::engineKey));
    EXPECT_NE(kelvor::findInterface<kelvor::IInputRecord>(engine.get()), nullptr);
    EXPECT_NE(kelvor::findInterface<kelvor::INoticeManager>(engine.get()), nullptr);
    EXPECT_NE(kelvor::findInterface<kelvor::ISettings>(engine.get()), nullptr);
    EXPECT_EQ(engine->findInterface(QStringLiteral("N6kelvor8IUnknownE")), nullptr);
}

TEST(EngineRegistry, SecondRegistrationOfANameThatHoldsAnObject)
{
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    Engine engine = create();
    ASSERT_FALSE(engine->getIKernel()->initialize(&input, &output));
    const QString kernel = QStringLiteral("N6kelvor7IKernelE");
    int other = 0;
    try {
        engine->registerInterface(kernel, &other, true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Interface name \"N6kelvor7IKernelE\" is already registered.");
    }
    engine->registerInterface(kernel, &other, false);
    EXPECT_EQ(engine->findInterface(kernel), static_cast<void*>(engine->getIKernel()));

    // A name that holds null takes the next object, even with the check.
    const QString empty = QStringLiteral("Empty");
    engine->registerInterface(empty, nullptr, true);
    engine->registerInterface(empty, &other, true);
    EXPECT_EQ(engine->findInterface(empty), &other);
}

// A start-up registration that fails ends initialize with the error sent to the program and
// the result true; the engine is then destroyed as it stands.
TEST(EngineRegistry, DuplicateAtStartUpFailsInitialize)
{
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    Engine engine = create();
    int taken = 0;
    engine->registerInterface(QStringLiteral("N6kelvor7IKernelE"), &taken, true);
    EXPECT_TRUE(engine->getIKernel()->initialize(&input, &output));
    EXPECT_EQ(output.seen, QStringList{QStringLiteral(
                               "*** Interface name \"N6kelvor7IKernelE\" is already registered.")});
    EXPECT_EQ(engine->findInterface(QStringLiteral("N6kelvor7IKernelE")), &taken);
}

// The registry's documented names are the run-time type names of the interface classes.
TEST(EngineRegistry, InterfaceTypeNamesAreTheDocumentedNames)
{
    namespace names = kelvorxd::interfacenames;
    auto documented = [](const QString& name) {
        for (const auto& entry : names::registrationOrder) {
            if (name == QLatin1String(entry.name))
                return true;
        }
        return false;
    };
    const QString existing[] = {
        names::of<kelvor::IInputRecord>(), names::of<kelvor::IIdent>(),
        names::of<kelvor::IKernel>(),      names::of<kelvor::INoticeManager>(),
        names::of<kelvor::ISettings>(),
    };
    for (const QString& name : existing)
        EXPECT_TRUE(documented(name)) << name.toStdString();
    EXPECT_EQ(names::registrationCount, 27u);
    EXPECT_STREQ(names::registrationOrder[10].name, "N6kelvor7IKernelE");
    EXPECT_STREQ(names::registrationOrder[17].name, "RangeListProject");
    EXPECT_STREQ(names::registrationOrder[8].name,
                 KELVOR_DIM == 3 ? "N8kelvor3d12IHistoryListE" : "N8kelvor2d12IHistoryListE");
}

// The engine registers its constitutive models at start-up: the program sees, through the
// engine's model list, every model this build has, in registration order.
TEST(EngineModels, ModelListHoldsThisBuildsModelsInOrder)
{
    kelvorxd::ModelList reference;
    models::registerModels(reference);
    ASSERT_FALSE(reference.getNames().empty());

    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    Engine engine = create();
    ASSERT_FALSE(engine->getIKernel()->initialize(&input, &output));
    auto* list = static_cast<const kelvor::IModelList*>(
        engine->findInterface(QStringLiteral("N6kelvor10IModelListE")));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (std::uint64_t i = 0; i < list->getNumModels(); ++i)
        names.push_back(list->getModel(i).getName());
    EXPECT_EQ(names, reference.getNames());
    EXPECT_NE(list->findModel("ELASTIC"), nullptr);
}

// Each build keeps its settings in its own store, named by its engine key: a value the engine
// stores lands there only, and the next engine reads it back.
TEST(EngineSettings, PersistentValuesUseThisBuildsStore)
{
    const char* other = KELVOR_DIM == 3 ? "zorv2d900" : "axkh7b379";
    {
        enginetest::FakeInput input;
        enginetest::FakeOutput output;
        Engine engine = create();
        ASSERT_FALSE(engine->getIKernel()->initialize(&input, &output));
        auto* settings = kelvor::findInterface<kelvor::ISettings>(engine.get());
        ASSERT_NE(settings, nullptr);
        settings->setCustomerTitle1(QStringLiteral("Portal West"));
    }
    const QSettings own(QStringLiteral("Kelvor"), QStringLiteral(KELVOR_ENGINE_KEY));
    const QSettings foreign(QStringLiteral("Kelvor"), QString::fromLatin1(other));
    EXPECT_EQ(own.value(QStringLiteral("kernel/Customer Title 1")).toString(), "Portal West");
    EXPECT_FALSE(foreign.contains(QStringLiteral("kernel/Customer Title 1")));

    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    Engine engine = create();
    ASSERT_FALSE(engine->getIKernel()->initialize(&input, &output));
    EXPECT_EQ(kelvor::findInterface<kelvor::ISettings>(engine.get())->getCustomerTitle1(),
              "Portal West");
}

} // namespace
