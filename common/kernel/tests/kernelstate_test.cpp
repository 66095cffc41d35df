// The state reports the program polls: the program settings rows, and the model-state report
// with tables, script symbols and modules added by the test, a module that writes a key the
// report writes later, and a module whose part fails.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/modulelist.h"
#include "module/src/globals.h"
#include "module/src/kernelsettings.h"
#include "pluglists/include/table.h"
#include "plugshape/include/udtypelist.h"
#include "system/include/system.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using kelvor::InputLine;
using zazevavir::RuvavuVAR;

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

// A module made in the test: writes "model title" and its own entry, then fails when asked.
class ReportModule : public kelvorxd::Module {
public:
    // With fail set, the module also changes its name, so the two variants write different entry
    // keys, "reporting entry" and "failing entry".
    explicit ReportModule(bool fail) : fail_(fail) {}
    IString getName() const override { return fail_ ? "failing" : "reporting"; }
    QString getPluginName() const override { return QString(getName()); }
    void modelStateInformation(kelvorxd::ModelStateMap& info) const override
    {
        // ModelStateReport also types a title and expects "mine" back, so this value must lose to
        // the one the report writes for the same key.
        info[QStringLiteral("model title")] = QStringList{QStringLiteral("from the module")};
        info[QStringLiteral("%1 entry").arg(QString(getName()))] = QStringList{QStringLiteral("1")};
        // Throws only after both entries are in the map, which lets the test check that entries
        // written before a failure are kept.
        if (fail_)
            throw std::runtime_error("module report broke");
    }
    // Deletes the object itself, so instances must come from new and never live on the stack.
    void destroy() override { delete this; }

private:
    bool fail_;
};

// Gives each test a newly initialized engine wired to a fake input and a fake output that records
// messages in seen.
class KernelState : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.reset(new RuvavuVAR());
        // A false result means success here. On failure the messages recorded so far are printed,
        // and the fatal assertion keeps the test body from running.
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        // Drops the start-up messages so that later checks on seen are not mixed up with them.
        output_.seen.clear();
    }
    void type(const QString& text)
    {
        engine_->processCommands(QList<InputLine>{InputLine(text, "Keyboard", 1, true, true)},
                                 QString(), false);
    }
    // Matches the word alone or followed by a space: "table" finds "table" and "table full x", but
    // not "tables". The order of info.keys() is kept, and the callers compare against it.
    static QStringList keysStartingWith(const kelvor::StateInfoOutput& info, const QString& word)
    {
        QStringList out;
        for (const QString& k : info.keys()) {
            if (k == word || k.startsWith(word + ' '))
                out << k;
        }
        return out;
    }

    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    // Declared last so that it is destroyed first, while the input and output whose addresses it
    // was given still exist.
    std::unique_ptr<RuvavuVAR, Destroy> engine_;
};

TEST_F(KernelState, ProgramStateRows)
{
    kelvorxd::Settings::instance()->setAutoModelSaveInterval(0.5);
    // A thread count equal to the processor count is what the report shows as "automatic" below.
    kelvorxd::Globals::instance()->setThreads(kelvor::system::getNumberOfProcessors());
    kelvor::StateInfoOutput info = engine_->getProgramStateInformation();
    // Compares the complete key list in order, so adding, removing or renaming a settings row
    // means changing this list too.
    EXPECT_EQ(info.keys(),
              (QStringList{"automatic-model-save active", "automatic-model-save directory",
                           "automatic-model-save interval", "customer-title-1", "customer-title-2",
                           "directory", "echo", "floating-point-check", "log", "log-file", "notice",
                           "threads", "warning"}));
    EXPECT_EQ(info.value("automatic-model-save interval"),
              (QStringList{"0.5", "Automatic save interval in hours"}));
    EXPECT_EQ(info.value("threads").value(0), "automatic");
    EXPECT_EQ(info.value("notice"), (QStringList{"on", "Notice mode"}));
    // Three more than the processor count can't equal it on any machine, so the row has to show
    // the number instead of "automatic".
    kelvorxd::Globals::instance()->setThreads(kelvor::system::getNumberOfProcessors() + 3);
    info = engine_->getProgramStateInformation();
    EXPECT_EQ(info.value("threads").value(0),
              QString::number(kelvor::system::getNumberOfProcessors() + 3));
}

TEST_F(KernelState, ModelStateReport)
{
    kelvor::StateInfoOutput info = engine_->getModelStateInformation();
    EXPECT_TRUE(keysStartingWith(info, "history").isEmpty());
    EXPECT_TRUE(keysStartingWith(info, "table").isEmpty());
    EXPECT_TRUE(keysStartingWith(info, "tavi").isEmpty());
    const QString extent = info.value("model domain extent").value(0);
    EXPECT_TRUE(extent.endsWith(' ')) << extent.toStdString();
    // One opening bracket for each dimension, three in a 3D build.
    EXPECT_EQ(extent.count('('), KELVOR_DIM);
    const QString condition = info.value("model domain condition").value(0);
    EXPECT_FALSE(condition.endsWith(' '));
    // One word per dimension with single spaces between: a 3D build has two spaces and, as checked
    // above, none at the end.
    EXPECT_EQ(condition.count(' '), KELVOR_DIM - 1);
    // An absent row would give an empty string from value(0), so expecting a single space also
    // proves that the row is there.
    EXPECT_EQ(info.value("model").value(0), " ");
    EXPECT_EQ(info.value("model mechanical configure").value(0), "on");
    EXPECT_FALSE(info.contains("model thermal configure"));

    // An empty table has its name and size; a filled one its extents too. Counts follow the
    // locale's grouping.
    QLocale::setDefault(QLocale(QLocale::German));
    kelvorxd::TableList* tables = kelvorxd::TableList::global_;
    kelvorxd::Table* empty = tables->findOrCreateWithName("empty");
    empty->setLabel("E");
    kelvorxd::Table* full = tables->findOrCreateWithName("full");
    // The points run from x = 0 to 1199. The count passes one thousand so that the grouping shows:
    // 1200 becomes "1.200" in the German locale.
    for (int i = 0; i < 1200; ++i)
        full->add(DVect2(i, 2.0 * i));
    type("@k = 3");
    type("model title 'mine'");
    kelvorxd::ModuleList* modules = kelvorxd::ModuleList::global_;
    modules->add(new ReportModule(false), 1, QString(), true);
    info = engine_->getModelStateInformation();
    // The default locale is process-wide, so it is set to C as soon as the report is built; the
    // rows already hold their German text.
    QLocale::setDefault(QLocale::c());
    // The empty table contributes only its name and size, while the filled one adds its x and y
    // rows.
    EXPECT_EQ(keysStartingWith(info, "table"),
              (QStringList{"table", "table empty", "table empty size", "table full",
                           "table full size", "table full x", "table full y"}));
    EXPECT_EQ(info.value("table empty size").value(0), "0");
    EXPECT_EQ(info.value("table full size").value(0), "1.200");
    // Only the count is grouped; the extents stay plain, so this is "0 - 1199" and not "0 -
    // 1.199".
    EXPECT_EQ(info.value("table full x").value(0), "0 - 1199");
    EXPECT_EQ(info.value("table").value(2), "console table list");
    // Only "empty" was given a label, so "full" appears with an empty name.
    EXPECT_EQ(info.value("table").value(3),
              "workspace plot item create chart-table active on table \"empty\" name \"E\" "
              "table \"full\" name \"\"");
    EXPECT_EQ(info.value("tavi symbol k").value(0).left(2), "3 ");
    EXPECT_EQ(info.value("tavi").value(0), "1");
    // The typed title wins over the "from the module" value that ReportModule put under the same
    // key.
    EXPECT_EQ(info.value("model title").value(0), "mine");
    EXPECT_EQ(info.value("reporting entry").value(0), "1");

    // Histories: one group per keyword; the totals' plot action names the groups in the
    // keywords' order ("model" before "tavi"), not in the histories' order.
    engine_->processCommands(QList<InputLine>{InputLine("define g", "Keyboard", 1, true, true),
                                              InputLine("  g = 7", "Keyboard", 2, true, true),
                                              InputLine("end", "Keyboard", 3, true, true)},
                             QString(), false);
    // The order of creation sets the ids: the tavi history becomes 1 and the two model histories 2
    // and 3. The checks below depend on these numbers.
    type("tavi history g");
    type("model history dt");
    type("model history dt");
    info = engine_->getModelStateInformation();
    // Sixteen keys in all, twelve of them from three histories with four keys each.
    EXPECT_EQ(keysStartingWith(info, "history").size(), 2 + 2 + 3 * 4);
    EXPECT_EQ(info.value("history").value(0), "3");
    EXPECT_EQ(info.value("history model").value(0), "2");
    EXPECT_EQ(info.value("history model").value(1), "Number of model histories");
    EXPECT_EQ(info.value("history tavi").value(0), "1");
    // The test never steps the model, so the range starts and ends at zero.
    EXPECT_EQ(info.value("history model 2 step").value(0), "0 - 0");
    // Builds the expected plot text for one history, taking its label from the report itself so
    // that no label is fixed here. For id 2 with label L it gives: history "2" alias "2: L". It
    // reads info by reference, so info must already hold the report being checked.
    auto alias = [&](const char* keyword, const char* id) {
        const QString label = info.value(QString("history %1 %2").arg(keyword, id)).value(0);
        return QString(" history \"%1\" alias \"%1: %2\"").arg(id, label);
    };
    const QString create = "workspace plot item create chart-history active on";
    EXPECT_EQ(info.value("history").value(3),
              create + alias("model", "2") + alias("model", "3") + alias("tavi", "1"));
    EXPECT_EQ(info.value("history tavi 1").value(2), "console history list series \"1\"");

    // A module whose part fails: the entries written so far, the message to the event log.
    modules->add(new ReportModule(true), 1, QString(), true);
    // The check on seen below expects exactly one message, so earlier output has to go first.
    output_.seen.clear();
    info = engine_->getModelStateInformation();
    EXPECT_TRUE(info.contains("failing entry"));
    EXPECT_TRUE(info.contains("model timestep"));
    // The tables still exist, yet their rows are missing: the failure ends the report before it
    // reaches them, while "model timestep" was already written.
    EXPECT_FALSE(info.contains("table"));
    EXPECT_EQ(output_.seen,
              QStringList{"event The model-state report failed: module report broke"});
}

// The user-defined lists: one entry for each list that holds objects, counted in the locale's
// grouping, with its listing, plot and help actions.
TEST_F(KernelState, ModelStateReportCountsUserData)
{
    // These keys have a bar after "data" instead of a space, so keysStartingWith would not find
    // them.
    auto dataKeys = [](const kelvor::StateInfoOutput& info) {
        return info.keys().filter(QRegularExpression("^data"));
    };
    EXPECT_TRUE(dataKeys(engine_->getModelStateInformation()).isEmpty());
    for (int i = 0; i < 1200; ++i)
        kelvorxd::UDScalarList::global_->push_back(new kelvorxd::UDScalar(), 0);
    // The position needs as many components as the build has dimensions.
    type(KELVOR_DIM == 3 ? "data tensor create (1,2,3)" : "data tensor create (1,2)");
    QLocale::setDefault(QLocale(QLocale::German));
    const kelvor::StateInfoOutput info = engine_->getModelStateInformation();
    QLocale::setDefault(QLocale::c());
    // Just the two lists filled above may appear; a list without objects gets no row.
    EXPECT_EQ(dataKeys(info), (QStringList{"data|#|scalar", "data|#|tensor"}));
    const struct {
        const char* key;
        QStringList value;
    } cases[] = {
        {"data|#|scalar",
         {"1.200", "Total number of user defined scalars", "console data scalar list",
          "workspace plot item create data-scalar active on",
          "help common/kernel/doc/manual/data/commands/cmd_data.scalar.create.html"}},
        {"data|#|tensor",
         {"1", "Total number of user defined tensors", "console data tensor list",
          "workspace plot item create data-tensor active on",
          "help common/kernel/doc/manual/data/commands/cmd_data.tensor.create.html"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.value(c.key), c.value) << c.key;
    // Starting a new model empties the lists, so their rows must disappear again.
    type("model new");
    EXPECT_TRUE(dataKeys(engine_->getModelStateInformation()).isEmpty());
}

// The help front page: the program's page in the application folder when it is a file there,
// else the built manual's contents page.
TEST(KernelHelp, FrontPageOrTheManual)
{
    struct HelpInput : enginetest::FakeInput {
        QString getHelpFileFrontPage() const override { return page; }
        QString page;
    };
    struct HelpOutput : enginetest::FakeOutput {
        void displayHelpFile(const QString& path, const QString& text, int anchor,
                             const QString& window) override
        {
            // Joins all four arguments into one string so that a single comparison checks the
            // whole call.
            seen << QStringLiteral("help %1|%2|%3|%4").arg(path, text).arg(anchor).arg(window);
        }
    };
    // Input and output are declared before the engine so that they outlive it.
    HelpInput input;
    HelpOutput output;
    std::unique_ptr<RuvavuVAR, Destroy> engine(new RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output));
    const QString folder = kelvor::system::getApplicationDir();
    // The dimension is part of the name, so 2D and 3D builds sharing a folder do not use the same
    // file.
    const QString name = QStringLiteral("kernelstate-front-page-%1d.html").arg(KELVOR_DIM);
    // Three cases: no page name, a name without a file, and a name whose file is created below.
    // Only the last should be shown from the application folder.
    struct Cases {
        QString page;
        QString shown;
    } cases[] = {
        {QString(), folder + "/../../docproject/build/html/contents.html"},
        {QStringLiteral("missing.html"), folder + "/../../docproject/build/html/contents.html"},
        {name, folder + "/" + name},
    };
    QFile page(folder + "/" + name);
    // An empty file is enough, since only its presence decides which page is shown.
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    for (const Cases& c : cases) {
        input.page = c.page;
        // Cleared for each case, so the comparison also proves that onHelp() asked for exactly one
        // page.
        output.seen.clear();
        engine->onHelp();
        EXPECT_EQ(output.seen, QStringList{"help " + c.shown + "||0|Mainwin"});
    }
    // The checks in the loop are non-fatal, so the file is removed even when one of them fails.
    page.remove();
}

} // namespace
