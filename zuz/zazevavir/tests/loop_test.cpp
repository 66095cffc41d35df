// The command loop and the kernel's tables from the inside: input that arrives while a loop
// runs, nested loops, gathered definitions and continued commands, the safe interrupt, the
// model, data and legacy tables, the persistent commands and the logs of the automatic-test
// mode.
#include "zazevavir/tests/fakeprogram.h"

#include "base/src/baseexception.h"

#include "kernel/src/autotestlog.h"
#include "shared/src/pluginlistbase.h"
#include "system/include/system.h"
#include "utility/src/pollservice.h"
#include "module/src/commandlist.h"
#include "module/src/kernelsettings.h"
#include "module/src/keyword.h"
#include "module/src/parse.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "module/src/inputrecord.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <tuple>

namespace {

using kelvor::InputLine;
using kelvor::IParse;
using zazevavir::RuvavuVAR;

using enginetest::Destroy;
using Engine = std::unique_ptr<RuvavuVAR, Destroy>;

// What the recording command object saw.
struct Seen {
    QStringList commands;  // one entry per command taken: its input lines joined by "|"
    QStringList positions; // source:line of each command taken
    QStringList sets;      // values taken after the legacy "set"
    QList<InputLine> persistent;
    bool takeProgram = false;   // take "program ..." lines as well
    bool refuseProgram = false; // raise an error at a "program ..." line
};

// A command object that takes "record ..." (and the definition word "define"), "queue" (hands
// a further line to the kernel, to run after the loop), "nest" (runs a line at once in a loop
// of its own) and "data thing"; after "set" it takes "-interval N".
class Recorder : public kelvorxd::Command {
public:
    explicit Recorder(Seen* seen) : seen_(seen) {}
    // Sorts before the engine's own command objects (the tavi command takes definitions).
    IString getName() const override { return IString("000Recorder"); }
    ProcessCode processCommand(kelvorxd::Parse& parse) override
    {
        uint32_t index = 0;
        if (seen_->refuseProgram && QString(parse.getToken()) == QLatin1String("program"))
            throw Exception("Refused.");
        if (seen_->takeProgram && QString(parse.getToken()) == QLatin1String("program"))
            index = 1;
        else if (parse.isKeyword("record,-define,queue,nest", &index) != IParse::rcOK)
            return pcBad;
        QStringList lines;
        for (const InputLine& l : parse.getOriginalInput())
            lines << l.text_.trimmed();
        kelvorxd::Kernel* kernel = kelvorxd::Kernel::global_;
        const InputLine further(QStringLiteral("record from ") + parse.getToken(), "inner", 1,
                                false, false);
        switch (index) {
        case 3:
            kernel->processCommand(further, QStringLiteral("typed"), false);
            break;
        case 4:
            kernel->processCommand(further, QString(), true);
            break;
        default:
            seen_->commands << lines.join('|');
            seen_->positions << parse.getSource() + QLatin1Char(':') +
                                    QString::number(parse.getLine());
            break;
        }
        while (parse.isToken())
            parse.increment();
        return pcOK;
    }
    bool setCommand(kelvorxd::Parse& parse) override
    {
        if (parse.isKeyword("-interval") != IParse::rcOK)
            return false;
        seen_->sets << QString::number(parse.toUInt());
        return true;
    }
    bool dataCommand(kelvorxd::Parse& parse) override
    {
        if (parse.isKeyword("thing") != IParse::rcOK)
            return false;
        seen_->commands << QStringLiteral("data thing");
        return true;
    }
    QList<InputLine> persistantCommand() override { return seen_->persistent; }

private:
    Seen* seen_;
};

// A command object that names the keyword table of its first words and takes the lines it
// selects, keeping the first word of each.
class Keyed : public kelvorxd::Command {
public:
    Keyed(const char* name, std::string_view table, QStringList* taken)
        : name_(name), table_(table), taken_(taken)
    {
    }
    IString getName() const override { return IString(name_); }
    std::string_view leadingKeywords() const override { return table_; }
    ProcessCode processCommand(kelvorxd::Parse& parse) override
    {
        const QString word = parse.getToken();
        if (parse.isKeyword(table_) != IParse::rcOK)
            return pcBad;
        *taken_ << word;
        while (parse.isToken())
            parse.increment();
        return pcOK;
    }

private:
    const char* name_;
    std::string_view table_;
    QStringList* taken_;
};

// What the command objects below took, as "NAME line" or "NAME model line".
QStringList* tableless = nullptr;

// A command object that names no table: it takes the lines whose first word (or word after
// "model") is its own word.
template <const char* Name, const char* Word> class AnyWord : public kelvorxd::Command {
public:
    IString getName() const override { return IString(Name); }
    ProcessCode processCommand(kelvorxd::Parse& parse) override
    {
        return take(parse, "") ? pcOK : pcBad;
    }
    bool modelCommand(kelvorxd::Parse& parse) override { return take(parse, "model "); }

private:
    static bool take(kelvorxd::Parse& parse, const char* route)
    {
        const QString line = parse.getOriginalInput().front().text_;
        if (parse.isKeyword(Word) != IParse::rcOK)
            return false;
        *tableless << QString::fromLatin1(Name) + QLatin1Char(' ') + QLatin1String(route) + line;
        while (parse.isToken())
            parse.increment();
        return true;
    }
};

constexpr char gnatName[] = "001Gnat";
constexpr char gnatWord[] = "gnat";
constexpr char newtName[] = "003Newt";
constexpr char newtWord[] = "newt";
constexpr char gnatAgainName[] = "004GnatAgain";
using Gnat = AnyWord<gnatName, gnatWord>;
// Its operations are those of the class it derives from.
class Newt : public AnyWord<newtName, newtWord> {};
class GnatAgain : public AnyWord<gnatAgainName, gnatWord> {};
// Takes only the words after "model".
class ModelOnly : public kelvorxd::Command {
public:
    IString getName() const override { return IString("002ModelOnly"); }
    bool modelCommand(kelvorxd::Parse& parse) override
    {
        if (parse.isKeyword("toad") != IParse::rcOK)
            return false;
        *tableless << QStringLiteral("002ModelOnly model toad");
        parse.increment();
        return true;
    }
};
// Declares no line-taking operation of its own.
class Bare : public kelvorxd::Command {
public:
    IString getName() const override { return IString("000Bare"); }
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.reset(new RuvavuVAR());
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        ASSERT_TRUE(kelvorxd::CommandList::global_->add(new Recorder(&seen_)));
        output_.seen.clear();
    }
    static QList<InputLine> lines(const QStringList& texts, const QString& source = "test.dat")
    {
        QList<InputLine> list;
        for (int i = 0; i < texts.size(); ++i)
            list << InputLine(texts[i], source, uint32_t(i + 1), false, false);
        return list;
    }
    QString run(const QStringList& texts)
    {
        return engine_->processCommands(lines(texts), QString(), false);
    }
    QStringList errors() const { return output_.seen.filter(QRegularExpression("^\\*\\*\\* ")); }

    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    Seen seen_;
    Engine engine_;
};

TEST_F(LoopTest, InputArrivingDuringALoopRunsAfterItAndAnErrorDropsIt)
{
    EXPECT_EQ(run({"queue a", "record first", "record second"}), QString());
    EXPECT_EQ(seen_.commands, (QStringList{"record first", "record second", "record from a"}));

    // A nested loop runs its line at once.
    seen_.commands.clear();
    EXPECT_EQ(run({"nest b", "record after"}), QString());
    EXPECT_EQ(seen_.commands, (QStringList{"record from b", "record after"}));

    // The error ends the list; what was handed in meanwhile goes with it.
    seen_.commands.clear();
    const QString error = QStringLiteral("Unrecognized keyword \"frobnicate\".\n    While "
                                         "processing line 2 of source test.dat.");
    EXPECT_EQ(run({"queue c", "frobnicate", "record not run"}), error);
    EXPECT_EQ(seen_.commands, QStringList());
    EXPECT_EQ(errors(), QStringList{"*** " + error});
}

TEST_F(LoopTest, DefinitionsAndContinuedCommandsReachTheCommandWhole)
{
    EXPECT_EQ(run({"define sum a b", "  command", "    end ; not the end", "  endcommand",
                   "  x = 1 + &", "end", "  return a + b", "end ; the end", "record next &",
                   "  line", "tavi operator plus(a, b)", "end"}),
              QString());
    EXPECT_EQ(seen_.commands,
              (QStringList{"define sum a b|command|end ; not the end|endcommand|x = 1 + &|end|"
                           "return a + b|end ; the end",
                           "record next &|line"}));
    // "tavi operator" opens one too: the recorder leaves it to the tavi command, which defines
    // it.
    EXPECT_NE(tavi::Main::global_->globalRuntime()->findSymbol("plus"), nullptr);

    // At the end of the input a command still open runs as it stands.
    seen_.commands.clear();
    EXPECT_EQ(run({"record a &"}), QString());
    EXPECT_EQ(run({"define open", "  x = 1"}), QString());
    EXPECT_EQ(seen_.commands, (QStringList{"record a &", "define open|x = 1"}));
}

TEST_F(LoopTest, ASafeInterruptIsTakenBetweenCommandsWhereTheLineAllowsIt)
{
    QList<InputLine> list = lines({"record one", "record two", "record three"});
    list[0].safeInterruptAllowed_ = false;
    input_.safeInterrupted = true;
    EXPECT_EQ(engine_->processCommands(list, QString(), false),
              QStringLiteral("Processing stopped by a safe interrupt."));
    EXPECT_EQ(seen_.commands, (QStringList{"record one", "record two"}));
    EXPECT_EQ(errors(), QStringList{"*** Processing stopped by a safe interrupt."});
    // A safe interrupt leaves the model repeatable.
    EXPECT_FALSE(kelvorxd::Settings::instance()->getUnrepeatable());
}

// An interrupt the program reports before a line stops the loop before the line runs, whether
// the poll service's full check is the kernel's interrupt check or another one (the loop
// checks at its start on its own too).
TEST_F(LoopTest, AnInterruptReportedBeforeALineStopsItBeforeItRuns)
{
    for (const bool otherHook : {false, true}) {
        SCOPED_TRACE(otherHook ? "another hook" : "the kernel's hook");
        if (otherHook)
            kelvor::pollservice::setInterruptHook([](bool) {});
        seen_.commands.clear();
        input_.interrupted = true;
        const QString result = run({"record one", "record two"});
        input_.interrupted = false;
        EXPECT_TRUE(result.startsWith(QStringLiteral("Processing interrupted by the user.")))
            << result.toStdString();
        EXPECT_EQ(seen_.commands, QStringList());
        // The next line runs.
        EXPECT_EQ(run({"record three"}), QString());
        EXPECT_EQ(seen_.commands, QStringList{"record three"});
    }
}

TEST_F(LoopTest, ModelDataAndLegacyTables)
{
    kelvorxd::Settings* settings = kelvorxd::Settings::instance();
    engine_->clearModelChanged();
    EXPECT_EQ(run({"model title 'Tunnel A'"}), QString());
    EXPECT_EQ(settings->getJobTitle(), QStringLiteral("Tunnel A"));
    EXPECT_TRUE(engine_->modelChanged());

    // Without a text the title is asked for, the present one given to edit.
    input_.lines.push_back(InputLine("Tunnel B", "Keyboard", 1, false, true));
    EXPECT_EQ(run({"model -heading"}), QString());
    EXPECT_EQ(settings->getJobTitle(), QStringLiteral("Tunnel B"));
    EXPECT_EQ(run({"title Legacy"}), QString());
    EXPECT_EQ(settings->getJobTitle(), QStringLiteral("Legacy"));

    EXPECT_EQ(run({"model update-interval 7"}), QString());
    EXPECT_EQ(settings->getUpdateInterval(), 7u);
    EXPECT_NE(run({"model update-interval 0"}), QString());
    EXPECT_EQ(settings->getUpdateInterval(), 7u);

    // clean is a keyword only while the kernel cleans.
    EXPECT_EQ(run({"model clean all", "model calm", "calm"}), QString());
    engine_->usesClean(false);
    EXPECT_EQ(run({"model clean"}), QStringLiteral("Unexpected word \"clean\".\n    While "
                                                   "processing line 1 of source test.dat."));
    engine_->usesClean(true);

    // "data" has only the command objects' words; "set" offers its words while they are taken.
    EXPECT_EQ(run({"data thing", "set -interval 5 interval 6"}), QString());
    EXPECT_EQ(seen_.commands, QStringList{"data thing"});
    EXPECT_EQ(seen_.sets, (QStringList{"5", "6"}));
    EXPECT_EQ(run({"data other"}), QStringLiteral("Unexpected word \"other\".\n    While "
                                                  "processing line 1 of source test.dat."));
    EXPECT_EQ(run({"set -interval 1 other"}), QStringLiteral("Unexpected word \"other\".\n    "
                                                             "While processing line 1 of source "
                                                             "test.dat."));
}

TEST_F(LoopTest, TheSameWordsAnswerAsTheCleaningAndSynonymSettingsStandEachTime)
{
    // Each line runs twice in a row, so that the second run meets the words seen already, and
    // the settings change between the rows.
    struct Case {
        const char* line;
        bool clean;
        bool synonyms;
        bool ok;
    };
    const Case cases[] = {
        {"model clean", true, true, true},        {"model clean", false, true, false},
        {"model clean", true, true, true},        {"model clean", false, true, false},
        {"model title 'a'", true, true, true},    {"model tit 'b'", true, false, false},
        {"model tit 'c'", true, true, true},      {"mod title 'd'", true, false, false},
        {"mod title 'e'", true, true, true},      {"model title 'f'", false, false, true},
        {"model frobnicate", true, true, false},  {"model frobnicate", false, true, false},
    };
    kelvorxd::Settings* settings = kelvorxd::Settings::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine_->usesClean(c.clean);
        kelvor::matchSynonymsAllowed(c.synonyms);
        for (int pass = 0; pass < 2; ++pass) {
            settings->setJobTitle(QStringLiteral("before"));
            const QString error = run({c.line});
            EXPECT_EQ(error.isEmpty(), c.ok) << pass << ": " << error.toStdString();
            const QString line = QString::fromLatin1(c.line);
            if (line.contains(QLatin1Char('\''))) {
                EXPECT_EQ(settings->getJobTitle(),
                          c.ok ? line.section(QLatin1Char('\''), 1, 1) : QStringLiteral("before"));
            }
        }
    }
    kelvor::matchSynonymsAllowed(true);
    engine_->usesClean(true);
}

TEST_F(LoopTest, ALineReachesTheCommandObjectItsFirstWordSelects)
{
    QStringList taken;
    ASSERT_TRUE(kelvorxd::CommandList::global_->add(new Keyed("001Zebra", "zeb^ra,-okapi", &taken)));
    struct Case {
        const char* line;
        bool synonyms;
        bool taken;
    };
    const Case cases[] = {
        {"zebra 1", true, true},   {"zeb 2", true, true},    {"ZEBR 3", true, true},
        {"ze 4", true, false},     {"zebras 5", true, false}, {"okapi 6", true, true},
        {"-okapi 7", true, true},  {"oka 8", true, false},   {"'zebra' 9", true, false},
        {"zebr 10", false, false}, {"zebra 11", false, true}, {"zebr 12", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        kelvor::matchSynonymsAllowed(c.synonyms);
        taken.clear();
        const QString error = run({c.line});
        kelvor::matchSynonymsAllowed(true);
        const QString word = QString::fromLatin1(c.line).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(taken, c.taken ? QStringList{word} : QStringList());
        EXPECT_EQ(error.isEmpty(), c.taken) << error.toStdString();
    }

    // A command object added after its word was first seen is offered the word's next line.
    taken.clear();
    EXPECT_NE(run({"gnu 1"}), QString());
    ASSERT_TRUE(kelvorxd::CommandList::global_->add(new Keyed("002Gnu", "gnu", &taken)));
    EXPECT_EQ(run({"gnu 2", "zebra 3"}), QString());
    EXPECT_EQ(taken, (QStringList{"gnu", "zebra"}));
}

TEST_F(LoopTest, ACommandObjectWithoutATableIsOfferedWhatItsClassCanTake)
{
    using kelvorxd::CommandList;
    EXPECT_EQ(CommandList::takesOf<Bare>(), 0);
    EXPECT_EQ(CommandList::takesOf<ModelOnly>(), CommandList::takesModelWords);
    EXPECT_EQ(CommandList::takesOf<Gnat>(), CommandList::takesAll);
    EXPECT_EQ(CommandList::takesOf<Newt>(), CommandList::takesAll);

    // Added as the kernel adds its own, each telling the list what its class can take.
    QStringList taken;
    tableless = &taken;
    CommandList& list = *CommandList::global_;
    ASSERT_TRUE(list.add(new Bare(), 0, QString(), false, CommandList::takesOf<Bare>()));
    ASSERT_TRUE(list.add(new Gnat(), 0, QString(), false, CommandList::takesOf<Gnat>()));
    ASSERT_TRUE(list.add(new ModelOnly(), 0, QString(), false, CommandList::takesOf<ModelOnly>()));
    ASSERT_TRUE(list.add(new Newt(), 0, QString(), false, CommandList::takesOf<Newt>()));
    ASSERT_TRUE(list.add(new GnatAgain(), 0, QString(), false, CommandList::takesOf<GnatAgain>()));
    struct Case {
        const char* line;
        const char* taken; // by whom, or null when the line is refused
    };
    const Case cases[] = {
        // The first in the list's order of the two that take "gnat".
        {"gnat 1", "001Gnat gnat 1"},
        {"model gnat 2", "001Gnat model model gnat 2"},
        {"newt 3", "003Newt newt 3"},
        {"model newt 4", "003Newt model model newt 4"},
        {"model toad", "002ModelOnly model toad"},
        {"toad", nullptr},
        {"model title 'x' newt", nullptr},
    };
    for (int pass = 0; pass < 2; ++pass) { // the second pass meets the words already seen
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.line) + (pass ? " (again)" : ""));
            taken.clear();
            const QString error = run({c.line});
            EXPECT_EQ(taken, c.taken ? QStringList{c.taken} : QStringList());
            EXPECT_EQ(error.isEmpty(), c.taken != nullptr) << error.toStdString();
        }
    }
    tableless = nullptr;
}

TEST_F(LoopTest, QuitEndsTheLoopAndAbortsOutsideAutoTestModeOnly)
{
    int aborts = 0;
    shared::Connector receiver;
    engine_->abort.connect(&receiver, [&]() { ++aborts; });
    EXPECT_EQ(run({"record one", "quit", "record not run"}), QString());
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(seen_.commands, QStringList{"record one"});

    // In automatic-test mode the bare program words are not recognised; "program quit" is.
    input_.autoTest = true;
    seen_.commands.clear();
    EXPECT_EQ(run({"quit", "program quit", "record not run"}),
              QStringLiteral("Unrecognized keyword \"quit\".\n    While processing line 1 of "
                             "source test.dat."));
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(run({"program quit", "record not run"}), QString());
    EXPECT_EQ(aborts, 2);
    EXPECT_EQ(seen_.commands, QStringList());
}

// A plug-in list of the engine's side with one plug-in, whose file is in a subfolder of the
// application folder.
class OnePlugin : public kelvor::PluginListBase {
public:
    explicit OnePlugin(const QString& file)
        : PluginListBase(9, IString(KELVOR_DIM == 3 ? "module3d" : "module2d"), true, false),
          file_(file)
    {
    }
    void clear() override {}
    std::uint64_t size() const override { return 1; }
    QStringList allNames(bool) const override { return {QStringLiteral("demo")}; }
    bool plugin(const IString&) const override { return true; }
    std::uint32_t version(const QString&) const override { return 9; }
    QString file(const QString&) const override
    {
        return kelvor::system::getApplicationDir() + QLatin1Char('/') + file_;
    }
    std::tuple<void*, std::string, bool> loadObject(const IString&, std::uint32_t, bool) override
    {
        return {nullptr, std::string(), false};
    }
    QString getLastLoaded() const override { return QString(); }

private:
    QString file_;
};

TEST_F(LoopTest, PersistentCommandsReplayPluginsAndCommandStateInALoopOfTheirOwn)
{
    // The module layer always replays its two settings ("model deterministic", "model
    // precision"), after which the model counts as unchanged.
    engine_->setModelChanged();
    engine_->processPersistantCommands();
    EXPECT_FALSE(engine_->modelChanged());

    seen_.persistent << InputLine("record kept", "Persistant Command", 1, false, false);
    engine_->processPersistantCommands();
    EXPECT_EQ(seen_.commands, QStringList{"record kept"});
    EXPECT_EQ(seen_.positions, QStringList{"Persistent Commands:1"});
    EXPECT_FALSE(engine_->modelChanged());

    // During playback nothing is replayed.
    seen_.commands.clear();
    engine_->record().addInput(InputLine("record played", "Keyboard", 1, false, true));
    engine_->startPlayback(0u);
    ASSERT_TRUE(engine_->isPlayback());
    engine_->processPersistantCommands();
    engine_->stopPlayback();
    EXPECT_EQ(seen_.commands, QStringList());

    // Plug-in lines come first, the path relative to the application folder.
    {
        OnePlugin plugins(QStringLiteral("plugins/libdemo.so"));
        seen_.takeProgram = true;
        seen_.positions.clear();
        engine_->processPersistantCommands();
        EXPECT_EQ(seen_.commands,
                  (QStringList{"program load module \"plugins/libdemo.so\"", "record kept"}));
        EXPECT_EQ(seen_.positions, (QStringList{"Persistent Commands:1", "Persistent Commands:2"}));

        // An error ends the replay and names its line.
        seen_.takeProgram = false;
        seen_.refuseProgram = true;
        seen_.commands.clear();
        try {
            engine_->processPersistantCommands();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Refused.\n    While processing line 1 of source Persistent "
                                     "Commands."));
        }
        seen_.refuseProgram = false;
        EXPECT_EQ(seen_.commands, QStringList());
    }
    // A path with a double quote in it reads back unchanged.
    OnePlugin quoted(QStringLiteral("plugins/a\"b.so"));
    seen_.takeProgram = true;
    seen_.commands.clear();
    seen_.persistent.clear();
    engine_->processPersistantCommands();
    EXPECT_EQ(seen_.commands, QStringList{"program load module 'plugins/a\"b.so'"});
}

TEST(AutoTestLog, TakesTheFirstNameThatOpensAndGivesUpAfterAThousand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("log.txt")));
    QFile file;
    ASSERT_TRUE(kelvorxd::autotestlog::openFirst(file, dir.path(), QStringLiteral("log")));
    EXPECT_EQ(file.fileName(), dir.filePath(QStringLiteral("log1.txt")));
    file.close();
    // In a folder that does not exist no name opens.
    EXPECT_FALSE(kelvorxd::autotestlog::openFirst(file, dir.filePath(QStringLiteral("none")),
                                                  QStringLiteral("log")));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(kelvorxd::autotestlog::baseName(kelvorxd::autotestlog::Log::Command),
              QStringLiteral("testCommandLog"));
    EXPECT_EQ(kelvorxd::autotestlog::baseName(kelvorxd::autotestlog::Log::Error),
              QStringLiteral("testCommandError"));
}

} // namespace
