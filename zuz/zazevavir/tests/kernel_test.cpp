// The kernel chain from the inside: what construction and destruction leave behind, the
// registry's names, the identity operations and factories, and the command loop's reports.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/interfacenames.h"
#include "module/src/terminal.h"
#include "module/src/commandlist.h"
#include "module/src/grouplist.h"
#include "module/src/thingdata.h"
#include "module/src/ident.h"
#include "module/src/kernelsettings.h"
#include "module/src/noticemanager.h"
#include "module/src/parse.h"
#include "module/src/typeregistry.h"
#include "module/src/inputrecord.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Drives a whole engine in-process and checks what it leaves in its global pointers, registry,
// command objects and recorded output. The KernelChain tests make their own engine so they can
// look before initialize() and after the end; the KernelTest ones get an initialized engine from
// the fixture, joined to a fake input and output. Command lines go in through run(), which hands
// back the error text, while the fake output keeps what was reported on the way. GreetCommand is
// the probe for the hooks the engine calls. The engine sets process-wide globals, so each test has
// to destroy its engine before the next one starts.
ENGINETEST_SETTINGS_ENVIRONMENT();

using zazevavir::RuvavuVAR;

using enginetest::Destroy;
using Engine = std::unique_ptr<RuvavuVAR, Destroy>;

// A command object that takes "greet" and records the hooks it is given.
class GreetCommand : public kelvorxd::Command {
public:
    // The list is borrowed, not owned: it has to outlive this object, which the engine keeps until
    // its own end.
    explicit GreetCommand(QStringList* calls) : calls_(calls) {}
    IString getName() const override { return IString("Greet"); }
    ProcessCode processCommand(kelvorxd::Parse& parse) override
    {
        // A line that does not match is declined before anything is recorded, so the list shows
        // taken lines only.
        if (parse.isKeyword("greet") != kelvor::IParse::rcOK)
            return pcBad;
        *calls_ << QStringLiteral("greet");
        return pcOK;
    }
    void preResetModel() override { *calls_ << QStringLiteral("preResetModel"); }
    void resetModel() override { *calls_ << QStringLiteral("resetModel"); }
    bool postCleanModel(bool) override
    {
        *calls_ << QStringLiteral("postCleanModel");
        // True asks for another cleaning pass. The first call raises the count from 0 to 1 and
        // returns true; the second makes it 2 and returns false, which ends the passes. The count
        // is not reset, so a later clean would get false at once.
        return ++cleans_ == 1;
    }
    DExtent getExtent() const override
    {
#if KELVOR_DIM == 3
        // Each axis has its own size, so a swapped axis or bound shows up when the model extent is
        // compared.
        return DExtent(DVect3(-1, -2, -3), DVect3(1, 2, 3));
#else
        return DExtent(DVect2(-1, -2), DVect2(1, 2));
#endif
    }

private:
    QStringList* calls_;
    int cleans_ = 0;
};

// Reads the global pointers themselves. The list is kept by hand: a singleton that is not named
// here can outlive the engine without failing a test.
bool noSingletonLeft()
{
    return !RuvavuVAR::global_ && !kelvorxd::KernelFull::global_ && !kelvorxd::Kernel::global_ &&
           !kelvorxd::KernelBase::global_ && !kelvor::KernelInput::global_ &&
           !kelvorxd::Terminal::global_ && !kelvorxd::CommandList::global_ &&
           !kelvorxd::TypeRegistry::global_ && !kelvorxd::Ident::global_ &&
           !kelvorxd::Settings::global_ && !kelvorxd::NoticeManager::global_ &&
           !kelvor::InputRecord::global_;
}

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.reset(new RuvavuVAR());
        // initialize() returns false on success. On failure the recorded messages are printed, and
        // the fatal assertion keeps the test body from running on a half-started engine.
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
    }
    // The lines run as one list from "test.dat", numbered from 1.
    QString run(const QStringList& lines)
    {
        QList<kelvor::InputLine> list;
        for (int i = 0; i < lines.size(); ++i)
            list << kelvor::InputLine(lines[i], QStringLiteral("test.dat"), uint32_t(i + 1), false,
                                      false);
        // An empty result means that no line raised an error; otherwise it is the error's text
        // with the line and source given above.
        return engine_->processCommands(list, QString(), false);
    }

    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    QStringList calls_; // of command objects, which live as long as the engine
    // Declared last so that it is destroyed first: the engine holds pointers to the input, the
    // output and, through its command objects, the list of calls.
    Engine engine_;
};

TEST(KernelChain, DestroyLeavesNoSingletonWithOrWithoutInitialize)
{
    // A precondition: an engine left over from an earlier test would make the checks below
    // meaningless.
    ASSERT_TRUE(noSingletonLeft());
    {
        Engine engine(new RuvavuVAR());
        EXPECT_EQ(RuvavuVAR::global_, engine.get());
        EXPECT_EQ(kelvorxd::Kernel::global_, engine.get());
        EXPECT_NE(kelvorxd::CommandList::global_, nullptr);
        EXPECT_NE(kelvorxd::Ident::global_, nullptr);
        // The terminal and the output interface arrive with initialize(), unlike the command list
        // and the identity, which construction alone provides.
        EXPECT_EQ(kelvorxd::Terminal::global_, nullptr);
        EXPECT_EQ(engine->getIKernelOutput(), nullptr);
    }
    // The end of the block above has run destroy() through the deleter, here on an engine that was
    // never initialized.
    EXPECT_TRUE(noSingletonLeft());
    {
        // Input and output come before the engine, so they are still there while it is destroyed.
        enginetest::FakeInput input;
        enginetest::FakeOutput output;
        Engine engine(new RuvavuVAR());
        ASSERT_FALSE(engine->initialize(&input, &output));
        EXPECT_EQ(kelvorxd::Terminal::global_, engine->getTerminal());
        EXPECT_NE(kelvorxd::Terminal::global_, nullptr);
    }
    EXPECT_TRUE(noSingletonLeft());
}

TEST(KernelChain, ProgramInterfaceIsTheObjectItself)
{
    Engine engine(new RuvavuVAR());
    kelvor::IProgram* program = engine.get();
    // Compared as void* because typed pointers would be adjusted by the compiler and match anyway.
    // This holds only while the IProgram part sits at the very start of KernelFull.
    EXPECT_EQ(static_cast<void*>(program),
              static_cast<void*>(static_cast<kelvorxd::KernelFull*>(engine.get())));
    EXPECT_EQ(engine->getIProgram(), program);
    EXPECT_EQ(engine->getDimension(), KELVOR_DIM);
    StringList expected{KELVOR_DIM == 3 ? "../../common/kernel/test3d"
                                        : "../../common/kernel/test2d",
                        KELVOR_DIM == 3 ? "../../test3d" : "../../test2d"};
    EXPECT_EQ(engine->getTestDirectories(), expected);
    EXPECT_TRUE(engine->usesClean());
    EXPECT_TRUE(engine->pollingAllowed());
}

TEST_F(KernelTest, IdentityAfterStartUp)
{
    const kelvorxd::Ident* ident = kelvorxd::Ident::instance();
    EXPECT_EQ(ident->getName(), QString::fromLatin1(KELVOR_DIM == 3 ? "zorv3d" : "zorv2d"));
    EXPECT_EQ(ident->getPrompt(), QString::fromLatin1(KELVOR_DIM == 3 ? "zorv3d>" : "zorv2d>"));
    EXPECT_EQ(ident->getThirdName(), ident->getName());
    EXPECT_EQ(ident->getRelease(), 1u);
    EXPECT_EQ(QString(engine_->getName()), ident->getName());
    EXPECT_EQ(engine_->getCodeVersion(), 900u);
}

TEST_F(KernelTest, RegisteredNamesInRegistryOrder)
{
    const QStringList names = engine_->getRegisteredInterfaceNames();
    const QString dim = QString::fromLatin1(KELVOR_DIM == 3 ? "N8kelvor3d" : "N8kelvor2d");
    // The order is that of the plain text, digits compared as characters: "10IGroupListE" comes
    // before "6IIdentE" because '1' sorts before '6'. A new interface belongs at its place in that
    // order, not at the end.
    const QStringList expected{"N4tavi5IMainE",             "N6kelvor10IGroupListE",
                               "N6kelvor10IModelListE",
                               "N6kelvor10ITableListE",
                               "N6kelvor12IInputRecordE",
                               "N6kelvor14INoticeManagerE", "N6kelvor6IIdentE",
                               "N6kelvor7IKernelE",         "N6kelvor7IRandomE",
                               "N6kelvor9ISettingsE",       "N6shared5IMailE",
                               dim + "10ILabelListE",
                               dim + "10IRangeListE",       dim + "12IHistoryListE",
                               dim + "12IProcessListE",     dim + "13ITaviCallListE",
                               dim + "13IUDScalarListE",    dim + "13IUDTensorListE",
                               dim + "13IUDVectorListE",    dim + "14ICommandModuleE",   dim + "15IFactorOfSafetyE",
                               dim + "18IParticleTraceListE",   dim + "21IRangeElementRegistryE",
                               dim + "7IDomainE",           dim + "8IGlobalsE",
                               dim + "9IGeometryE",         "RangeListProject"};
    EXPECT_EQ(names, expected);
    // Each of them is a name of the documented list.
    for (const QString& name : names) {
        // Checked in one direction only: a documented name that nothing registers goes unnoticed
        // here.
        bool found = false;
        for (const auto& entry : kelvorxd::interfacenames::registrationOrder)
            found = found || name == QLatin1String(entry.name);
        EXPECT_TRUE(found) << name.toStdString();
    }
    // The registry hands out untyped pointers, so the expected one is converted to ISettings*
    // first; a void* made straight from Settings* could hold another address.
    EXPECT_EQ(engine_->findInterface(QStringLiteral("N6kelvor9ISettingsE")),
              static_cast<void*>(static_cast<kelvor::ISettings*>(kelvorxd::Settings::instance())));
}

TEST_F(KernelTest, TheGroupListIsRegisteredAndStartsAgainWithTheModel)
{
    // The cast from void* is right only if the registry stored an IGroupList*; the assertion below
    // confirms that before the pointer is used.
    auto* groups = static_cast<kelvor::IGroupList*>(
        engine_->findInterface(QStringLiteral("N6kelvor10IGroupListE")));
    ASSERT_EQ(groups, static_cast<kelvor::IGroupList*>(kelvorxd::GroupList::global_));
    {
        kelvorxd::ThingData object;
        object.addGroup(kelvor::IGroupID(
            kelvor::ISlotID(nullptr, kelvorxd::GroupList::namedSlot_, "krSlot"),
            IString("krRock")));
        // Asked for as "krslot" although assigned as "krSlot": the lookup ignores case, and the
        // group name comes back as it was written.
        EXPECT_EQ(groups->groupsFromTypeSlot(kelvorxd::ThingData::type_, "krslot"),
                  IStringList{"krRock"});
    }
    engine_->resetModel(true);
    EXPECT_EQ(groups->groupsFromTypeSlot(kelvorxd::ThingData::type_, "krSlot"), IStringList());
    EXPECT_EQ(groups->getAllGroupNames(), IStringList());
    // The reset drops "krSlot" but leaves the "Default" slot, so the slot list is not empty like
    // the group list.
    EXPECT_EQ(groups->getAllSlotNames(), IStringList{"Default"});
}

TEST_F(KernelTest, CommandObjectsTakeLinesHooksAndExtentFirst)
{
    // The fixture's list is used, not a local one, because the command object lives on until the
    // engine ends, after this body has returned.
    QStringList& calls = calls_;
    ASSERT_TRUE(kelvorxd::CommandList::global_->add(new GreetCommand(&calls)));
    EXPECT_EQ(run({QStringLiteral("greet")}), QString());
    EXPECT_EQ(calls, QStringList{QStringLiteral("greet")});

    // A quiet reset sends the reset signal only; a loud one then resetModelState too.
    QStringList signals;
    shared::Connector receiver;
    engine_->getResetSignal()->connect(&receiver,
                                       [&](const kelvor::IThing*, const kelvor::IContainer*) {
                                           signals << QStringLiteral("reset");
                                       });
    engine_->resetModelState.connect(&receiver, [&]() { signals << QStringLiteral("state"); });
    calls.clear();
    engine_->resetModel(true);
    engine_->resetModel(false);
    EXPECT_EQ(signals, (QStringList{"reset", "reset", "state"}));
    // The command objects get both hooks, in this order, whether the reset is quiet or loud.
    EXPECT_EQ(calls, (QStringList{"preResetModel", "resetModel", "preResetModel", "resetModel"}));

    // The first pass asks for a second one.
    calls.clear();
    engine_->cleanModel(false);
    EXPECT_EQ(calls, (QStringList{"postCleanModel", "postCleanModel"}));

    const DExtent3 e = engine_->getModelExtent();
    // The result has three axes in either build; in 2D the third runs from 0 to 0.
    EXPECT_EQ(e.lowerBound(), DVect3(-1, -2, KELVOR_DIM == 3 ? -3 : 0));
    EXPECT_EQ(e.upperBound(), DVect3(1, 2, KELVOR_DIM == 3 ? 3 : 0));
}

TEST_F(KernelTest, EmptyModelExtent)
{
    const double big = std::numeric_limits<double>::max();
    // No command object with an extent has been added, so the bounds stay inverted, lower at the
    // largest double and upper at its negative; that marks the extent as empty.
    const DExtent3 e = engine_->getModelExtent();
    EXPECT_EQ(e.tx1_, big);
    EXPECT_EQ(e.tx2_, -big);
    EXPECT_EQ(e.ty1_, big);
    EXPECT_EQ(e.ty2_, -big);
    // In 2D the third axis is flat at zero even here, so a test for inverted bounds has to look at
    // x or y.
    EXPECT_EQ(e.tz1_, KELVOR_DIM == 3 ? big : 0.0);
    EXPECT_EQ(e.tz2_, KELVOR_DIM == 3 ? -big : 0.0);
}

TEST_F(KernelTest, StackAndParseOfATextAndRestoreVersions)
{
    std::unique_ptr<kelvor::IParse> empty(engine_->createStackAndParse(QString()));
    // An empty text still gives a parse object, just one without tokens.
    EXPECT_FALSE(empty->isToken());
    std::unique_ptr<kelvor::IParse> parse(engine_->createStackAndParse(QStringLiteral("a b")));
    EXPECT_EQ(parse->getNumberOfTokens(), 2);
    EXPECT_EQ(parse->getLine(), 1);
    EXPECT_EQ(parse->getSource(), QStringLiteral("Command Line"));
    // The first number decides between these two: 1 with 5 is refused, 2 with 0 accepted.
    EXPECT_FALSE(engine_->checkRestoreVersion(1, 5));
    EXPECT_TRUE(engine_->checkRestoreVersion(2, 0));
}

TEST_F(KernelTest, ProjectMasterFileIsTheFirstMatchInTheProjectFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The project file itself is never created; only its folder matters to the search.
    input_.projectPath = dir.filePath(QStringLiteral("p.prj"));
    EXPECT_EQ(engine_->getProjectMasterFileNames(), QStringList());
    // Ignoring case, "a" comes before "B"; by character code "B" would win. "other.dat" does not
    // fit the pattern.
    for (const char* name : {"master-private.B.dat", "master-private.a.dat", "other.dat"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name fits and would sort first, which shows that only files count.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("master-private.0.dat")));
    EXPECT_EQ(engine_->getProjectMasterFileNames(),
              QStringList{QStringLiteral("master-private.a.dat")});
}

TEST_F(KernelTest, LoopReportsUnhandledWordsWithTheirPosition)
{
    // Not the start-up's persistent lines.
    output_.seen.clear();
    const QString result =
        run({QStringLiteral("; a comment"), QString(), QStringLiteral("frobnicate now")});
    const QString message =
        QStringLiteral("Unrecognized keyword \"frobnicate\".\n    While processing line 3 of "
                       "source test.dat.");
    EXPECT_EQ(result, message);
    // Lines of a list are echoed with the prompt; the error follows them.
    const QString prompt = QString::fromLatin1(KELVOR_DIM == 3 ? "zorv3d>" : "zorv2d>");
    // Echoed lines end with a line break. The "*** " mark is added by the fake output, so the
    // returned text lacks it.
    EXPECT_EQ(output_.seen, (QStringList{prompt + "; a comment\n", prompt + "\n",
                                         prompt + "frobnicate now\n", "*** " + message}));

    // The help word answers what the line could hold there, and the loop goes on.
    output_.seen.clear();
    EXPECT_EQ(run({QStringLiteral("?")}), QString());
    EXPECT_TRUE(output_.seen.join(QString()).contains(
        QStringLiteral("keyword: data, model, plot, program, project")))
        << output_.seen.join('\n').toStdString();

    output_.seen.clear();
    EXPECT_EQ(
        run({QStringLiteral("model"), QStringLiteral("model &"), QStringLiteral("  nobody-knows")}),
        QStringLiteral("Unexpected word \"nobody-knows\".\n    While processing line 2 "
                       "of source test.dat."));
}

} // namespace
