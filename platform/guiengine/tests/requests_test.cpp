// The engine's requests to the program (a typed line, a key, a prompt), answered through the
// kernel input object while the engine waits in a local event loop; and requests nobody
// listens to, answered at once. Against the test engine, whose test command asks for them.
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"

#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "loader/include/dynamic.h"
#include "shared/src/settings.h"
#include "shared/tests/testsettings.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kelvorxd::GuiKernelInput;
using kelvorxd::GuiKernelOutput;
using kelvorxd::GuiProgram;

namespace {

class Requests : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "requests_test";
        static char* argv[] = {name, nullptr};
        settings_ = new shared::test::SettingsRedirect;
        shared::Settings::useApplication(KELVOR_ENGINE_KEY);
        app_ = new QApplication(argc, argv);
        program_ = new GuiProgram(app_);
        input_ = new GuiKernelInput(app_);
        output_ = new GuiKernelOutput(app_);
        const QString engine = KELVOR_DIM == 3 ? "kelvortest3d" : "kelvortest2d";
        const dynamic::LibInfo info = dynamic::createInstance(
            QFileInfo(dynamic::expandPattern(QString(), engine, 1)), engine, 1, 0,
            QStringLiteral(KELVOR_ENGINE_KEY));
        engine_ = static_cast<kelvor::IProgram*>(info.object_);
        ASSERT_FALSE(engine_->getIKernel()->initialize(input_, output_));
        input_->setKernel(engine_->getIKernel());
        program_->setProgram(engine_);
    }
    static void TearDownTestSuite()
    {
        engine_->getIKernel()->disconnectFromInterface();
        engine_->destroy();
        delete app_;
        delete settings_;
    }

    // Runs `command`; `answer` is connected to the input object's requests for the command's
    // life (null: nothing listens). The information lines and output, in order.
    std::vector<std::string> run(const QString& command,
                                 const std::function<void(QObject* context)>& answer)
    {
        QObject context;
        std::vector<std::string> log;
        QObject::connect(output_, &GuiKernelOutput::informationSignal, &context,
                         [&log](const QString& t) { log.push_back(t.toStdString()); });
        QObject::connect(output_, &GuiKernelOutput::outputSignal, &context, [&log](const QString& t) {
            if (!t.trimmed().isEmpty())
                log.push_back(t.trimmed().toStdString());
        });
        if (answer)
            answer(&context);
        const QString reply = GuiKernelInput::sendCommand(command);
        if (!reply.isEmpty())
            log.push_back("reply " + reply.toStdString());
        return log;
    }

    static inline shared::test::SettingsRedirect* settings_ = nullptr;
    static inline QApplication* app_ = nullptr;
    static inline GuiProgram* program_ = nullptr;
    static inline GuiKernelInput* input_ = nullptr;
    static inline GuiKernelOutput* output_ = nullptr;
    static inline kelvor::IProgram* engine_ = nullptr;
};

// Answers from a later turn of the event loop, so the engine really waits for them.
template <typename F>
void later(QObject* context, F f)
{
    QTimer::singleShot(20, context, f);
}

TEST_F(Requests, PromptsAndKeysWaitForTheirAnswer)
{
    struct Case {
        QString command;
        std::function<void(QObject*)> answer;
        std::vector<std::string> expected;
    };
    QString asked;
    const Case cases[] = {
        {"prompt",
         [&](QObject* c) {
             QObject::connect(input_, &GuiKernelInput::promptSignal, c,
                              [&asked, c](const QString& message, const QString& options,
                                          const QString& keys, uint ok, uint cancel) {
                                  asked = QStringLiteral("%1 %2 %3 %4 %5")
                                              .arg(message, options, keys)
                                              .arg(ok)
                                              .arg(cancel);
                                  later(c, [] { input_->returnPrompt(1); });
                              });
         },
         {"answer 1"}},
        {"prompt", nullptr, {"answer 2"}}, // the cancel option
        {"key",
         [](QObject* c) {
             QObject::connect(input_, &GuiKernelInput::getKeySignal, c,
                              [c] { later(c, [] { input_->returnKey(Qt::Key_Y); }); });
         },
         {"key 89"}},
        {"key", nullptr, {"key 27"}}, // Escape
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.command, c.answer), c.expected) << c.command.toStdString();
    EXPECT_EQ(asked.toStdString(), "Continue? Yes,No yn 1 2");
}

// A paused command reads typed lines: each runs, and "continue" ends the pause. Escape given
// while no key is asked for interrupts (the safe flag, which stops the input after the pause).
TEST_F(Requests, TypedLinesAnswerARequestForInput)
{
    bool safeAfterEscape = false;
    const auto log = run("pause", [&](QObject* c) {
        auto answers = std::make_shared<QStringList>(QStringList{"[7*6]", "continue"});
        QObject::connect(input_, &GuiKernelInput::inputNotice, c,
                         [c, answers, &safeAfterEscape](const QString&, const QString&) {
                             later(c, [answers, &safeAfterEscape] {
                                 if (answers->size() == 1) {
                                     input_->returnKey(Qt::Key_Escape);
                                     safeAfterEscape = program_->hasBeenSafeInterrupted();
                                 }
                                 input_->pushCommandSlot(answers->takeFirst());
                             });
                         });
    });
    // The safe interrupt stops the input after the pause.
    EXPECT_EQ(log, (std::vector<std::string>{"Type 'continue' to resume processing", "42",
                                             "reply Processing stopped by a safe interrupt."}));
    EXPECT_TRUE(safeAfterEscape);
    EXPECT_FALSE(program_->hasBeenSafeInterrupted()) << "held past the command's end";
}

} // namespace
