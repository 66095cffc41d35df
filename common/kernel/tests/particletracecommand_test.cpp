// The trace command where the console cannot reach: the older action table by direct calls,
// the text of one trace with records in which it is not valid, and the legacy interval word;
// over a trace list of stand-in traces.
#include "kernel/src/particletracecommand.h"

#include "base/tests/errorof.h"
#include "module/src/ident.h"
#include "module/src/inputstack.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "module/tests/recordingoutput.h"
#include "pluglists/include/particletrace.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <string>

namespace {

using kelvor::test::RecordingOutput;
using kelvorxd::Parse;
using kelvorxd::ParticleTrace;
using kelvorxd::ParticleTraceCommand;

// Sits at (n, 0[, 0]) at its n-th sample; valid only while `valid` holds. "walk" defines one.
class Walker : public ParticleTrace {
public:
    explicit Walker(const QString& name = QString()) : ParticleTrace(name) {}
    TType getType() const override { return 900102; }
    ParticleTrace* clone(const QString& name) const override { return new Walker(name); }
    DVect getPosition() const override
    {
        DVect p;
        p.rx() = ++count_;
        return p;
    }
    DVect getVelocity() const override
    {
        DVect v;
        v.ry() = -1.0;
        return v;
    }
    bool isValid() const override { return valid; }
    ParticleTrace* parse(Parse& parse, const QString& name) const override
    {
        if (parse.isKeyword("walk") != kelvor::IParse::rcOK)
            return nullptr;
        return new Walker(name);
    }
    QString generateLabel() const override { return QStringLiteral("Walker"); }

    bool valid = true;

private:
    mutable int count_ = 0;
};

class ParticleTraceCommandTest : public ::testing::Test {
protected:
    ParticleTraceCommandTest() : term_(&out_, &out_.textOutput, nullptr)
    {
        ident_.setName(QStringLiteral("zorvxd"));
        list_.registerParticleTrace(new Walker());
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        old_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override { QDir::setCurrent(old_); }

    Walker* add(const QString& name)
    {
        return static_cast<Walker*>(list_.addParticleTrace(new Walker(name)));
    }

    // One call of the older form on `line`: the text written, the messages, the error raised
    // and what it answered, as one transcript.
    std::string older(const QString& line)
    {
        out_.events.clear();
        out_.textOutput.text.clear();
        Parse parse(new kelvorxd::InputStack(&term_));
        parse.setTarget(&term_);
        parse.addTokens(kelvor::InputLine(line, QStringLiteral("Keyboard"), 1, true, false));
        bool answer = false;
        const std::string error =
            kelvor::test::errorOf([&] { answer = command_.particleTraceCommand(parse); });
        std::string text = out_.textOutput.text.toStdString();
        for (const auto& e : out_.events)
            if (e.kind == RecordingOutput::Information)
                text += "--- " + e.text.toStdString() + "\n";
        if (!error.empty())
            return text + "*** " + error + "\n";
        if (parse.isToken())
            text += "left: " + std::string(parse.getToken()) + "\n";
        return text + (answer ? "true" : "false");
    }

    static QString read(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(none)");
    }

    kelvorxd::Ident ident_;
    kelvorxd::ParticleTraceList list_;
    RecordingOutput out_;
    kelvorxd::Terminal term_;
    ParticleTraceCommand command_;
    QTemporaryDir dir_;
    QString old_;
};

#if KELVOR_DIM == 2
constexpr int vectorWidth = 2 * 6 + 17;
#else
constexpr int vectorWidth = 3 * 6 + 25;
#endif
// The description and column lines of the walker "w" at precision 6.
const std::string header = "ID 1 Name : w Label Walker\n" +
                           fmt::format("{:>8} {:>{}} {:>{}} \n", "Step", "Position", vectorWidth,
                                       "Velocity", vectorWidth) +
                           std::string(8, '-') + " " + std::string(vectorWidth, '-') + " " +
                           std::string(vectorWidth, '-') + " \n";

// The row of a walker's sample at `step`, `x` along its way.
std::string row(int step, int x)
{
#if KELVOR_DIM == 2
    return fmt::format("{:>8} ( {}.000000e+00, 0.000000e+00) ( 0.000000e+00,-1.000000e+00) \n",
                       step, x);
#else
    return fmt::format("{:>8} ( {}.000000e+00, 0.000000e+00, 0.000000e+00) "
                       "( 0.000000e+00,-1.000000e+00, 0.000000e+00) \n",
                       step, x);
#endif
}

TEST_F(ParticleTraceCommandTest, OlderActionTable)
{
    struct Case {
        const char* line;
        std::string expected; // a prefix of the transcript (the whole of it when it ends in
                              // "true", "false" or a line end)
    };
    add("w");
    list_.storeAll(2);
    const std::string dumped = std::string(header) + row(2, 1);
    const Case cases[] = {
        // dump and write export as the current form does, with their own texts.
        {"dump w", dumped + "true"},
        {"dump  1", dumped + "true"},
        {"dump", "*** Command requires at least one Particle Trace storage index.\n"},
        {"dump table", "--- zorvxd does not support dumping/writing particle traces to a table\n"
                       "*** Unrecognized keyword \"table\".\n"},
        {"dump w table", "--- zorvxd does not support dumping/writing particle traces to a table\n"
                         "*** Unrecognized keyword \"table\".\n"},
        {"write nothere", "*** Particle trace with ID nothere does not exist\n"},
        // The traces named before an unknown one are written.
        {"dump w nothere", dumped + "*** Particle trace with ID nothere does not exist\n"},
        {"write w", "--- Particle Trace contents written to file zorvxd.trace.\ntrue"},
        {"dump w file 'named'", "--- Particle Trace contents written to file named.trace.\ntrue"},
        // A declined file (new-only over an existing one) writes nothing and answers false.
        {"write w file 'named' new-only", "false"},
        // The synonyms and the entries padded with blanks in the table.
        {"limits", "      ID Name                 Lower Upper"},
        {"range", "      ID Name                 Lower Upper"},
        {"print trace labels",
         "      ID Name                 Label\n       1 w                    Walker\ntrue"},
        {"list trace labels",
         "      ID Name                 Label\n       1 w                    Walker\ntrue"},
        // Without the word trace the listing writes nothing and leaves the word.
        {"print labels", "left: labels\ntrue"},
        {"label 1 'first'", "true"},
        {"label 7 'x'", "*** ParticleTrace 7 not found.\n"},
        {"ncycle 25", "true"},
        {"trace_rep 30", "true"},
        // add: a word that names no action starts a definition.
        {"add name second walk", "--- Created particle trace 2 second\ntrue"},
        {"-id third walk", "--- Created particle trace 3 third\ntrue"},
        {"walk", "--- Created particle trace 4 4\ntrue"},
        {"add run", "left: run\nfalse"},
        {"purge", "--- All particle trace data has been erased.\ntrue"},
        {"-test", "true"},
        {"reset", "--- All particle traces have been deleted and their data erased.\ntrue"},
        {"delete", "--- All particle traces have been deleted and their data erased.\ntrue"},
    };
    for (const Case& c : cases) {
        const std::string got = older(QString::fromUtf8(c.line));
        EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.line;
        const bool whole = c.expected.back() == '\n' || c.expected.ends_with("true") ||
                           c.expected.ends_with("false");
        if (whole) {
            EXPECT_EQ(got, c.expected) << c.line;
        }
        // What the actions left behind, checked right after the one that changes it.
        const std::string line = c.line;
        if (line == "write w") {
            EXPECT_EQ(read("zorvxd.trace").toStdString(), dumped);
        } else if (line == "write w file 'named' new-only") {
            EXPECT_EQ(read("named.trace").toStdString(), dumped);
        } else if (line == "label 1 'first'") {
            EXPECT_EQ(list_.lookup("w")->getLabel(), QStringLiteral("first"));
        } else if (line == "ncycle 25") {
            EXPECT_EQ(list_.getNStep(), 25u);
        } else if (line == "trace_rep 30") {
            EXPECT_EQ(list_.getNStep(), 30u);
        } else if (line == "purge") {
            EXPECT_EQ(list_.getData(0, nullptr, nullptr, nullptr, nullptr), 0);
        } else if (line == "-test") {
            EXPECT_NE(list_.getData(0, nullptr, nullptr, nullptr, nullptr), 0);
        } else if (line == "reset") {
            EXPECT_EQ(list_.size(), 0u);
        }
    }
}

TEST_F(ParticleTraceCommandTest, OutputSkipsRecordsWhereTheTraceIsInvalid)
{
    Walker* w = add("w");
    add("o");
    for (int step = 1; step <= 4; ++step) {
        w->valid = step != 1 && step != 3;
        list_.storeAll(step);
    }
    std::string text;
    {
        kelvor::test::RecordingTextOutput sink;
        kelvorxd::Terminal term(&out_, &sink, nullptr);
        ParticleTraceCommand::output(w, term);
        text = sink.text.toStdString();
        EXPECT_EQ(sink.calls.first(), "page on Particle Trace");
        EXPECT_EQ(sink.calls.last(), "page off");
    }
    // Only steps 2 and 4 hold the walker; it moved at those samples only.
    EXPECT_EQ(text, std::string(header) + row(2, 1) + row(4, 2));
    EXPECT_EQ(list_.lookup("o")->getStorageIndex(), 1);
}

TEST_F(ParticleTraceCommandTest, OutputRefusesWhatWasNotRecorded)
{
    Walker* early = add("w");
    const std::string empty =
        kelvor::test::errorOf([&] { ParticleTraceCommand::output(early, term_); });
    EXPECT_EQ(empty, "Particle Trace list is empty.");
    list_.storeAll(1);
    list_.storeAll(2);
    Walker* late = add("late");
    const std::string range =
        kelvor::test::errorOf([&] { ParticleTraceCommand::output(late, term_); });
    EXPECT_EQ(range, "Particle Trace storage index is out of range. Maximum index is 1.");
}

TEST_F(ParticleTraceCommandTest, LegacySetTakesOnlyItsWord)
{
    const struct {
        const char* line;
        bool taken;
        std::uint32_t nstep;
    } cases[] = {
        {"-trace_rep 12", true, 12},
        {"trace_rep 13", true, 13},
        {"-hist_rep 14", false, 13},
        {"-trace_rep 4294967295", true, 4294967295u},
    };
    for (const auto& c : cases) {
        Parse parse(new kelvorxd::InputStack(&term_));
        parse.addTokens(kelvor::InputLine(QString::fromUtf8(c.line), QStringLiteral("Keyboard"), 1,
                                          true, false));
        EXPECT_EQ(command_.setCommand(parse), c.taken) << c.line;
        EXPECT_EQ(list_.getNStep(), c.nstep) << c.line;
    }
}

} // namespace
