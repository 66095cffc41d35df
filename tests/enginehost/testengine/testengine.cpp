// A small engine library for the engine test host until the real engine exists: it exports
// the loader's entry points and implements IProgram and IKernel with a short command loop over
// the real parser and input stack, with a handful of commands that exercise them:
//   echo-line WORDS          the words on the text output
//   information WORDS        an information line; warning WORDS: a warning
//   number N                 an integer from 1 to 10
//   vector (x,y[,z])         a vector of the build's dimension
//   file NAME                a file name with the default extensions "dat edat"
//   call FILE [line N | label L] [suppress]   reads a data file
//   prompt                   asks "Continue?" with the options Yes,No
//   input                    asks for one typed line
//   pause / continue         reads typed lines until "continue"
//   -gui WORDS, plot WORDS   handed to the program as parsed commands
//   quit (exit, stop)        ends the session
//   auto-test                whether the program runs in automatic-test mode
// Errors end the command and report its position; a data file that fails is unwound.
#include "base/src/baseexception.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/ikernelbase.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/interface/iprogram.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/parse.h"
#include "utility/interface/itextinput.h"
#include "utility/interface/itextoutput.h"

#include <memory>

namespace {

using kelvor::InputContext;
using kelvor::InputLine;
using kelvor::IParse;
using kelvorxd::InputStack;
using kelvorxd::Parse;

class KeyboardInput : public kelvor::ITextInput {
public:
    kelvor::IKernelInput* input_ = nullptr;
    InputLine getInput(const InputContext& context) override
    {
        if (!input_)
            throw QuitException();
        return input_->getInput(context);
    }
};

class TestEngine : public kelvor::IProgram, public kelvor::IKernel {
public:
    virtual ~TestEngine() = default;

    // IProgram.
    IString getName() const override { return IString(name_); }
    uint32_t getCodeVersion() const override { return 1; }
    uint32_t getUpdateVersion() const override { return 0; }
    kelvor::IKernelInput* getIKernelInput() const override { return input_; }
    // Serves IProgram and IKernel alike.
    kelvor::IKernelOutput* getIKernelOutput() const override { return output_; }
    uint64_t getStep() const override { return 0; }
    DExtent3 getModelExtent() const override { return DExtent3(); }
    kelvor::IKernel* getIKernel() override { return this; }
    const kelvor::IKernel* getIKernel() const override { return this; }
    void* findInterface(const QString& name) override
    {
        return name == QLatin1String(typeid(kelvor::IKernel).name()) ? static_cast<IKernel*>(this)
                                                                     : nullptr;
    }
    const void* findInterface(const QString& name) const override
    {
        return const_cast<TestEngine*>(this)->findInterface(name);
    }
    void registerInterface(const QString&, void*, bool) override {}
    void destroy() override { delete this; }
    bool isModelMapped() const override { return true; }
    QString getHomePath() const override { return QString(); }

    // IKernel.
    kelvor::IKernelBase* getIKernelBase() override { return &base_; }
    bool initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output) override
    {
        input_ = input;
        output_ = output;
        keyboard_.input_ = input;
        return output == nullptr;
    }
    bool disconnectFromInterface() override
    {
        input_ = nullptr;
        output_ = nullptr;
        keyboard_.input_ = nullptr;
        return true;
    }
    bool preCommandLineArguments(QStringList*) override { return false; }
    bool commandLineArguments(const QStringList&) override { return false; }
    QList<InputLine> fromCommandLineArguments(const QStringList&) override { return {}; }
    QString processCommands(kelvor::IInputItem* item, const QString&, bool, bool suppress) override
    {
        return run(item, suppress);
    }
    QString processCommands(const QList<InputLine>& lines, const QString&, bool) override
    {
        return run(new kelvorxd::InputItemStringList(lines), false);
    }
    QString processCommand(const InputLine& line, const QString& path, bool recursive) override
    {
        return processCommands(QList<InputLine>{line}, path, recursive);
    }
    bool getAutoTestMode() const override { return input_ && input_->autoTestMode(); }
    StringList getTestDirectories() const override { return {}; }
    void addCommandDocumentation(const QString&, const QStringList&) override {}
    void addSphinxCommands(const QStringList&) override {}
    void addSphinxTavi(const QStringList&) override {}
    QString outputCommandsForModel() override { return {}; }
    QString outputTaviForModel() override { return {}; }
    int testValidCommand(const QString&, QString*) override { return -1; }
    int testValidCommandText(const QString&, QString*, QList<int>*) override { return -1; }
    QPair<QString, QString> expandCommandKeyword(const QString&, QString&, int) override
    {
        return {};
    }
    QStringList getCommandInformation(const QString&, int, bool) override { return {}; }
    QString getSaveFileName() const override { return {}; }
    bool modelChanged() const override { return false; }
    bool projectChanged() const override { return false; }
    void saveProject(kelvor::Archive2&) const override {}
    bool restoreProject(kelvor::Archive2&, uint64_t) override { return false; }
    void remapProject(kelvor::Archive2&) override {}
    IParse* createStackAndParse(const QString& text) override
    {
        auto* p = new Parse(new InputStack());
        p->addTokens(InputLine(text, QStringLiteral("Command Line"), 1, false, false));
        return p;
    }
    bool readSaveFileInfo(shared::Stream&, kelvor::IInputRecord::FileDataSet*, StringList*) override
    {
        return false;
    }
    void compressFileList(const QStringList&) override {}
    void decompressFileList(const QStringList&) override {}
    bool fileIsCompressed(const QString&) override { return false; }
    std::vector<ResultsDesc> getResultsState() const override { return {}; }
    bool getResultsIntervalOn() const override { return false; }
    uint64_t getResultsIntervalClock() const override { return 0; }
    QString getResultsIntervalProcess() const override { return {}; }
    uint64_t getResultsIntervalStep() const override { return 0; }
    double getResultsIntervalTime() const override { return 0; }
    QString getResultsIntervalPrefix() const override { return {}; }
    uint32_t getResultsIntervalIndex() const override { return 1; }
    void startProcessingFile(const QString& a, const QString& b) override
    {
        base_.startProcessingFile(a, b);
    }
    void stopProcessingFile(const QString& a, const QString& b) override
    {
        base_.stopProcessingFile(a, b);
    }
    void resetProject(bool) override {}
    void cleanModel(bool) override {}
    void calmModel() override {}
    void filterModel(const kelvorxd::IRange&) override {}
    ObjectSignal* getResetSignal() override { return &reset_; }
    ObjectSignal* getSaveSignal() override { return &save_; }
    ObjectSignal* getRestoredSignal() override { return &restored_; }
    void save(shared::Stream&, bool, bool) override {}
    StringList restore(shared::Stream&, shared::Stream*) override { return {}; }
    void logEvent(const QString& event) override
    {
        if (output_)
            output_->logEvent(event);
    }
    bool getInCycle() const override { return false; }
    QStringList getAllTypeKeywords() const override { return {}; }
    kelvor::StateInfoOutput getModelStateInformation() override { return {}; }
    kelvor::StateInfoOutput getProgramStateInformation() override { return {}; }

private:
    void text(const QString& t)
    {
        if (output_)
            output_->getITextOutput()->output(t);
    }
    static QString rest(const Parse& p)
    {
        QStringList words;
        while (p.isToken()) {
            words << QString(p.getToken());
            p.increment();
        }
        return words.join(QLatin1Char(' '));
    }
    static QString position(const Parse& p)
    {
        const QList<InputLine>& lines = p.getOriginalInput();
        if (lines.isEmpty())
            return QString();
        return QStringLiteral("\n    While processing line %1 of source %2.")
            .arg(lines.front().line_)
            .arg(lines.front().source_);
    }

    QString run(kelvor::IInputItem* item, bool suppress);
    void dispatch(Parse& p, InputStack& stack);

    const char* name_ = KELVOR_DIM == 3 ? "kelvortest3d" : "kelvortest2d";
    kelvor::IKernelInput* input_ = nullptr;
    kelvor::IKernelOutput* output_ = nullptr;
    KeyboardInput keyboard_;
    kelvor::IKernelBase base_;
    ObjectSignal reset_, save_, restored_;
    bool quit_ = false;
};

QString TestEngine::run(kelvor::IInputItem* item, bool suppress)
{
    if (!output_) {
        delete item;
        return QStringLiteral("The engine is not initialized.");
    }
    auto* stack = new InputStack();
    Parse parse(stack);
    stack->setTextInput(&keyboard_);
    stack->setEcho([this](const QString& prompt, const QString& line) {
        text(prompt + line + QLatin1Char('\n'));
    });
    stack->pushSignal_.connect(pushInputItem);
    stack->popSignal_.connect(popInputItem);
    stack->push(item);
    if (suppress)
        stack->suppressEcho();
    InputContext context;
    context.prompt_ = QStringLiteral("test>");
    bool continued = false;
    quit_ = false;
    while (stack->current() && !quit_) {
        try {
            context.wait_ = continued;
            context.undoAllowed_ = !continued;
            const InputLine line = stack->getInput(context);
            if (line.text_.isEmpty() && !stack->current())
                break;
            continued = parse.addTokens(line);
            if (continued)
                continue;
            if (parse.isToken()) {
                dispatch(parse, *stack);
                if (parse.isToken())
                    parse.checkError(IParse::rcExtra);
            }
            parse.clear();
        } catch (const QuitException&) {
            abort();
            return QString();
        } catch (const std::exception& e) {
            QString message = QString::fromUtf8(e.what());
            continued = false;
            if (message.startsWith(QLatin1String("help"))) {
                text(message.mid(4) + QLatin1Char('\n'));
                parse.clear();
                continue;
            }
            message += position(parse);
            const int line = parse.getLine();
            const QString source = parse.getSource();
            parse.clear();
            if (stack->popToExpectedErrorItem()) {
                output_->error(message, line, source, false);
                return message;
            }
            output_->error(message, line, source, true);
        }
    }
    return QString();
}

void TestEngine::dispatch(Parse& p, InputStack& stack)
{
    switch (p.toKeyword("echo-line,call,quit^ exit^ stop^,-gui,plot,information,warning,number,"
                        "vector,file,prompt,input,pause,continue,auto-test")) {
    case 1:
        text(rest(p) + QLatin1Char('\n'));
        break;
    case 2: {
        const QString name = p.toFilename("dat", true);
        uint32_t start = 0;
        QString label;
        uint32_t option = 0;
        if (p.isKeyword("line,label", &option) == IParse::rcOK) {
            if (option == 1)
                start = uint32_t(p.toInt(nullptr, 1)) - 1;
            else
                label = p.toString();
        }
        stack.push(new kelvorxd::InputItemFile(name, start, label));
        if (p.isKeyword("suppress") == IParse::rcOK)
            stack.suppressEcho();
        break;
    }
    case 3:
        quit_ = true;
        abort();
        break;
    case 4:
        output_->interfaceGuiCommand(p);
        rest(p);
        break;
    case 5:
        output_->interfacePlotCommand(p);
        rest(p);
        break;
    case 6:
        output_->information(rest(p));
        break;
    case 7: {
        const int line = p.getLine();
        const QString source = p.getSource();
        output_->warning(rest(p), 1, line, source);
        break;
    }
    case 8:
        output_->information(QStringLiteral("number %1").arg(p.toInt(nullptr, 1, 10)));
        break;
    case 9: {
#if KELVOR_DIM == 3
        const DVect3 v = p.toDVect();
        output_->information(QStringLiteral("vector (%1,%2,%3)").arg(v.x()).arg(v.y()).arg(v.z()));
#else
        const DVect2 v = p.toDVect();
        output_->information(QStringLiteral("vector (%1,%2)").arg(v.x()).arg(v.y()));
#endif
        break;
    }
    case 10:
        output_->information(QStringLiteral("file %1").arg(p.toFilename("dat edat")));
        break;
    case 11: {
        const uint32_t answer = input_->prompt(
            QStringLiteral("Continue?"), QStringLiteral("Yes,No"), QStringLiteral("yn"), 1, 2);
        output_->information(QStringLiteral("answer %1").arg(answer));
        break;
    }
    case 12: {
        InputContext c;
        c.prompt_ = QStringLiteral("Value>");
        const InputLine l = keyboard_.getInput(c);
        output_->information(QStringLiteral("typed %1").arg(l.text_));
        break;
    }
    case 13:
        stack.push(
            new kelvorxd::InputItemKeyboard(true, kelvorxd::InputItemKeyboard::pausedPrompt));
        text(QStringLiteral("Type 'continue' to resume processing\n"));
        break;
    case 14:
        if (stack.current() && QLatin1String(stack.current()->type()) == QLatin1String("keyboard"))
            stack.pop();
        break;
    case 15:
        output_->information(QStringLiteral("auto-test %1").arg(getAutoTestMode() ? "on" : "off"));
        break;
    default:
        break;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* getName()
{
    return KELVOR_DIM == 3 ? "kelvortest3d" : "kelvortest2d";
}

__attribute__((visibility("default"))) int getMajorVersion()
{
    return 1;
}

__attribute__((visibility("default"))) int getMinorVersion()
{
    return 0;
}

__attribute__((visibility("default"))) void* createInstance()
{
    try {
        return static_cast<kelvor::IProgram*>(new TestEngine());
    } catch (...) {
        return nullptr;
    }
}

} // extern "C"
