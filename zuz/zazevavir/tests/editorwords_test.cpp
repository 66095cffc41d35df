// The editor's command words read from the real engine's grammar: every form the table takes
// for a word is one that "-doc validate" expands to that word (as the command, or as the first
// keyword after "model" or "program"), and a word the grammar gives no form of keeps the
// editor's built-in abbreviation.
#include "zazevavir/tests/fakeprogram.h"

#include "guilib/src/commandwords.h"
#include "zazevavir/src/ruvavuvar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

ENGINETEST_SETTINGS_ENVIRONMENT();

using enginetest::Destroy;

TEST(EditorWords, FormsAgreeWithTheGrammarsExpansion)
{
    enginetest::FakeInput input;
    enginetest::FakeOutput output;
    std::unique_ptr<zazevavir::RuvavuVAR, Destroy> engine(new zazevavir::RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();

    CommandWords words;
    words.build(engine->getIKernel());
    ASSERT_TRUE(words.isBuilt());
    // The grammar knows the model command and its cycle and solve keywords.
    for (const char* w : {"model", "program", "cycle", "solve"})
        EXPECT_TRUE(words.fromGrammar(QString::fromLatin1(w))) << w;

    // The expansion line of "-doc validate" for a typed line.
    const auto expand = [&](const QString& line) {
        output.seen.clear();
        engine->processCommands(
            {kelvor::InputLine(QStringLiteral("-doc validate \"") + line + QLatin1Char('"'),
                               QStringLiteral("test.dat"), 1, false, false)},
            QString(), false);
        for (const QString& seen : output.seen)
            if (seen.startsWith(QLatin1String("--- Expand:")))
                return seen;
        return QString();
    };
    for (const QString& word : CommandWords::words()) {
        SCOPED_TRACE(word.toStdString());
        const QStringList forms = words.grammarForms(word);
        if (!words.fromGrammar(word)) {
            EXPECT_TRUE(forms.isEmpty());
            EXPECT_TRUE(words.isForm(word, word)); // the built-in form takes the whole word
            continue;
        }
        for (const QString& form : forms) {
            SCOPED_TRACE(form.toStdString());
            const QString command = QStringLiteral("--- Expand: Command=%1,").arg(word);
            const QString keyword = QStringLiteral("Keyword=%1.").arg(word);
            const bool named =
                expand(form).startsWith(command) ||
                expand(QStringLiteral("model ") + form).endsWith(keyword) ||
                expand(QStringLiteral("program ") + form).endsWith(keyword);
            EXPECT_TRUE(named);
            EXPECT_TRUE(words.isForm(word, form));
        }
        // A part the table does not hold names the word in none of the three lines.
        for (int n = 1; n <= word.size(); ++n) {
            const QString part = word.left(n);
            if (forms.contains(part))
                continue;
            SCOPED_TRACE(part.toStdString());
            EXPECT_FALSE(expand(part).startsWith(QStringLiteral("--- Expand: Command=") + word +
                                                 QLatin1Char(',')));
            EXPECT_FALSE(words.isForm(word, part));
        }
    }
}

} // namespace
