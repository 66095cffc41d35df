// Scripts in the command loop: an endless loop in a script is stopped by the program's
// interrupt, and the runtime and the loop are ready for the next command.
#include "zazevavir/tests/fakeprogram.h"

#include "module/src/kernelsettings.h"
#include "tavi/src/globalruntime.h"
#include "tavi/src/main.h"
#include "tavi/src/symbol.h"
#include "zazevavir/src/ruvavuvar.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kelvor::InputLine;
using zazevavir::RuvavuVAR;

using enginetest::Destroy;
using Engine = std::unique_ptr<RuvavuVAR, Destroy>;

// The user interrupts once the global "count" has passed a number of rounds, so that the
// interrupt surely arrives while the script runs.
class InterruptingInput : public enginetest::FakeInput {
public:
    bool hasBeenInterrupted() override
    {
        if (!armed || !tavi::Main::global_)
            return false;
        const tavi::Symbol* count = tavi::Main::global_->globalRuntime()->findSymbol("count");
        if (!count || count->value().type() != tavi::ParameterType::Int ||
            count->value().asInt() < 10000)
            return false;
        armed = false;
        return true;
    }
    bool armed = false;
};

QList<InputLine> lines(const QStringList& texts)
{
    QList<InputLine> list;
    for (int i = 0; i < texts.size(); ++i)
        list << InputLine(texts[i], QStringLiteral("spin.dat"), uint32_t(i + 1), false, false);
    return list;
}

TEST(TaviInLoop, AnEndlessLoopIsStoppedByAnInterruptAndTheNextCommandRuns)
{
    InterruptingInput input;
    enginetest::FakeOutput output;
    Engine engine(new RuvavuVAR());
    ASSERT_FALSE(engine->initialize(&input, &output)) << output.seen.join('\n').toStdString();
    // Start-up made the runtime, with its symbols as model objects.
    ASSERT_NE(tavi::Main::global_, nullptr);
    EXPECT_NE(tavi::Main::global_->globalRuntime()->getSymbolContainer(), nullptr);
    ASSERT_EQ(engine->processCommands(lines({"@count = 0", "define spin", "  loop while true",
                                             "    count += 1", "  endloop", "end"}),
                                      QString(), false),
              QString());
    input.armed = true;
    const QString result =
        engine->processCommands(lines({"[spin()]", "[1 + 1]"}), QString(), false);
    EXPECT_TRUE(result.startsWith(QStringLiteral("Processing interrupted by the user.")))
        << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("line 1 of source spin.dat")))
        << result.toStdString();
    EXPECT_TRUE(kelvorxd::Settings::instance()->getUnrepeatable());
    const tavi::Symbol* count = tavi::Main::global_->globalRuntime()->findSymbol("count");
    ASSERT_NE(count, nullptr);
    EXPECT_GE(count->value().asInt(), 10000);

    // The runtime is usable again: the next command runs its script.
    output.seen.clear();
    EXPECT_EQ(engine->processCommands(lines({"[count > 0]"}), QString(), false), QString());
    EXPECT_TRUE(output.seen.join('\n').contains(QStringLiteral("true")))
        << output.seen.join('\n').toStdString();
}

} // namespace
