// A guard against grammar drift: every command that the engine test host's cases run without
// an error must pass the engine's own grammar check. The cases are those the build registered
// (the list the build writes for this dimension: script, expected transcript, engine). A line
// counts unless
//   - it is a host directive ("#>"), or the host's answer to one;
//   - the expected transcript names it in an error ("While processing line N of source S");
//   - the case runs the test engine and the line starts with a word of its test command;
//   - it is never run as a command: a label (":name") or a help request (the word "?").
// Besides the typed lines, the data files that a case runs with "#> file NAME" are checked the
// same way.
#include "zazevavir/tests/fakeprogram.h"

#include "kernel/src/docmanager.h"
#include "zazevavir/src/ruvavuvar.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

#include <memory>

#ifndef KELVOR_CASE_LISTS
#error "the guard needs the folder of the build's case lists"
#endif

namespace {

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

// The words of the test engine's own command.
const QSet<QString> testEngineWords = {
    "information",  "warning",   "prompt",          "key",        "call",
    "pause",        "continue",  "persistent-lines", "interface-order",
    "module-find",  "offer",     "fos-values",      "solve-trace", "solver-display"};

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

// Lines that are no command: a script reads them as its input.
const QHash<QString, QSet<int>> scriptInput = {{"tavilang-input.dat", {3}}};

// Known drift, still to be written into the grammar: lines that the grammar does not take yet.
// Every listed line must still fail; when the grammar takes it, its entry goes.
const QHash<QString, QSet<int>> pendingDrift = {};

// Lines that the engine runs with only a warning and that the grammar refuses on purpose,
// since they stop before a required value. Each must keep failing.
const QHash<QString, QSet<int>> refusedOnPurpose = {
    // "program load module directory": "Missing text after "directory"."
    {QStringLiteral("project%1d.dat").arg(KELVOR_DIM), {11}},
};

// A help request ("?" as a word) shows help instead of running the command.
const QRegularExpression helpWord("(^|[\\s,=()])\\?($|[\\s,=()])");

QString firstWord(const QString& line)
{
    return line.trimmed().section(QRegularExpression("[\\s,=()]+"), 0, 0).toLower();
}

// The lines named in the transcript's errors, by source.
QHash<QString, QSet<int>> failedLines(const QString& transcript)
{
    QHash<QString, QSet<int>> failed;
    static const QRegularExpression where(
        "While processing line (\\d+) of source (.+)\\.$", QRegularExpression::MultilineOption);
    for (auto it = where.globalMatch(transcript); it.hasNext();) {
        const auto m = it.next();
        failed[m.captured(2)].insert(m.captured(1).toInt());
    }
    return failed;
}

// The lines of one data file with those that do not count made empty, so that the checker's
// line numbers stay the file's.
bool continues(const QString& line)
{
    const QString command = line.section(';', 0, 0).trimmed();
    return command.endsWith('&') || command.endsWith("...");
}

// Typed lines are commands of their own; a data file ends at its first failing command (its
// input item unwinds), so what follows did not run. The lines that continue a skipped line are
// skipped with it.
QString countedText(const QStringList& lines, const QSet<int>& failed, bool testEngine,
                    bool typed, const QSet<int>& input = {})
{
    QStringList out;
    bool unwound = false;
    bool continued = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QString trimmed = line.trimmed();
        if (!typed && failed.contains(i + 1))
            unwound = true;
        const bool skip = unwound || continued || failed.contains(i + 1) || input.contains(i + 1) ||
                          (typed && trimmed.startsWith("#>")) ||
                          trimmed.startsWith(':') ||
                          helpWord.match(line).hasMatch() ||
                          (testEngine && testEngineWords.contains(firstWord(line)));
        continued = skip && continues(line);
        out << (skip ? QString() : line);
    }
    return out.join('\n');
}

class DocGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.reset(new zazevavir::RuvavuVAR());
        ASSERT_FALSE(engine_->initialize(&input_, &output_))
            << output_.seen.join('\n').toStdString();
        ASSERT_NE(kelvorxd::DocManager::global_, nullptr);
        ASSERT_FALSE(kelvorxd::DocManager::global_->getDoSphinx());
    }

    // The check of one data file: the failures, one "Line: ..." line each; `failing` (when
    // given) receives their line numbers.
    QString check(const QString& text, QSet<int>* failing = nullptr)
    {
        QString messages;
        QList<int> lines;
        kelvorxd::DocManager::global_->validateText(text, &messages, &lines);
        for (int i = 0; failing && i < lines.size(); ++i) {
            if (lines.at(i) != 0)
                failing->insert(i + 1);
        }
        return messages;
    }

    // The check of one data file of a case, known drift taken out.
    void checkFile(const QString& path, const QString& text)
    {
        const QString name = QFileInfo(path).fileName();
        const QSet<int> pending = pendingDrift.value(name) + refusedOnPurpose.value(name);
        QSet<int> failing;
        const QStringList messages = check(text, &failing).split('\n', Qt::SkipEmptyParts);
        QStringList drift;
        for (const QString& m : messages) {
            const int line = m.section(' ', 1, 1).toInt();
            if (!pending.contains(line))
                drift << m;
        }
        EXPECT_EQ(drift, QStringList()) << path.toStdString();
        QStringList stale;
        for (const int line : pending - failing)
            stale << QString::number(line);
        EXPECT_EQ(stale, QStringList())
            << path.toStdString() << ": the grammar takes these lines now; remove them from "
            << "pendingDrift (or refusedOnPurpose)";
        checked_.insert(name);
    }

    QSet<QString> checked_;

    enginetest::FakeInput input_;
    enginetest::FakeOutput output_;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine_;
};

TEST_F(DocGuard, CommandsTheCasesRunWithoutErrorsPassTheGrammar)
{
    const QString listPath =
        QStringLiteral(KELVOR_CASE_LISTS "/enginehost-cases-%1d.txt").arg(KELVOR_DIM);
    const QStringList cases = readLines(listPath);
    ASSERT_FALSE(cases.isEmpty()) << listPath.toStdString();
    int checked = 0;
    for (const QString& entry : cases) {
        const QStringList fields = entry.split('|');
        if (fields.size() != 3 || fields.at(2) == "other")
            continue;
        const QString script = fields.at(0);
        const QString transcript = readLines(fields.at(1)).join('\n');
        ASSERT_FALSE(transcript.isEmpty()) << fields.at(1).toStdString();
        const bool testEngine = fields.at(2) == "test";
        const QHash<QString, QSet<int>> failed = failedLines(transcript);
        const QStringList lines = readLines(script);
        checkFile(script, countedText(lines, failed.value("Keyboard"), testEngine, true));
        ++checked;
        // The data files the case runs as the program's editor runs them.
        const QDir folder = QFileInfo(script).dir();
        for (const QString& line : lines) {
            if (!line.startsWith("#> file "))
                continue;
            const QString name = line.mid(8).trimmed();
            const QStringList fileLines = readLines(folder.filePath(name));
            checkFile(folder.filePath(name),
                      countedText(fileLines, failed.value(name), testEngine, false,
                                  scriptInput.value(name)));
        }
    }
    EXPECT_GT(checked, 10);
    // A file listed as drift that no case runs any more is listed in vain.
    for (const auto* table : {&pendingDrift, &refusedOnPurpose}) {
        for (auto it = table->begin(); it != table->end(); ++it)
            EXPECT_TRUE(checked_.contains(it.key())) << it.key().toStdString();
    }
}

// The guard's own rule, on the engine's grammar: which lines count, as a table of small files.
TEST_F(DocGuard, OnlyTheLinesThatRanWithoutErrorCount)
{
    const QStringList lines = {"#> line yes",  "model cycle 10", "nosuch words", "offer list x",
                               "[1 + 2]",      "model nosuch",   ":label",       "model ?",
                               "nosuch &",     "   more"};
    const struct {
        QSet<int> failed;
        bool testEngine;
        bool typed;
        QStringList messages;
    } cases[] = {
        // Typed on the test engine: its own words do not count, a failed line does not.
        {{6, 9}, true, true, {"Line: 3 (1): Expected a command (Found nosuch)"}},
        {{6, 9}, false, true,
         {"Line: 3 (1): Expected a command (Found nosuch)",
          "Line: 4 (1): Expected a command (Found offer)"}},
        {{}, true, true,
         {"Line: 3 (1): Expected a command (Found nosuch)",
          "Line: 6 (7): Expected Keyword (Found nosuch)",
          "Line: 9 (1): Expected a command (Found nosuch)"}},
        // A data file stops at its first failure; a host directive is a line like any other.
        {{4}, false, false, {"Line: 1 (1): Expected a command (Found #>)",
                             "Line: 3 (1): Expected a command (Found nosuch)"}},
    };
    for (const auto& c : cases) {
        const QString text = countedText(lines, c.failed, c.testEngine, c.typed);
        EXPECT_EQ(check(text).split('\n', Qt::SkipEmptyParts), c.messages) << text.toStdString();
    }
}

} // namespace
