// The engine wrapper: binding, notices, shut-down.
#include "guilib/src/guikernel.h"

#include "guilib/src/infowidget.h"
#include "guilib/src/kelvorapplication.h"

#include "base/src/baseexception.h"
#include "guiengine/src/guikernelinput.h"
#include "guiengine/src/guikerneloutput.h"
#include "guiengine/src/guiprogram.h"
#include "guiengine/src/guisettings.h"
#include "guiengine/src/listen.h"
#include "kernel/interface/iident.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/ikernelbase.h"
#include "kernel/interface/inoticemanager.h"
#include "kernel/interface/iprogram.h"
#include "kernel/interface/isettings.h"
#include "loader/include/dynamic.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace kelvorxd {

// Set by the constructor and cleared by the destructor; null means no wrapper exists.
GuiKernel* GuiKernel::global_ = nullptr;

GuiKernel::GuiKernel(QObject* parent) : QObject(parent)
{
    global_ = this;
}

// The program is marked done while the engine is still bound, and global_ goes last, so instance()
// still answers while the engine is being taken down.
GuiKernel::~GuiKernel()
{
    shutdown();
    // The help trees (models included) go before the engine that wrote their texts.
    helpTrees_.reset();
    destroyEngine();
    // A wrapper constructed later has already put itself here, and its pointer must survive the
    // end of an older one.
    if (global_ == this)
        global_ = nullptr;
}

QString GuiKernel::engineFile()
{
    const QByteArray given = qgetenv("KELVOR_ENGINE_FILE");
    // A variable that is set but empty counts as not set.
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    return dynamic::expandPattern(QStringLiteral("lib" KELVOR_ENGINE_KEY ".so"),
                                  KelvorApplication::getEngineName(),
                                  KelvorApplication::getCodeVersion());
}

kelvor::IKernel* GuiKernel::kernel() const
{
    return program_ ? program_->getIKernel() : nullptr;
}

// The engine is initialised before anything is built from it. The input object and GuiProgram get
// their pointers last, so they are not given an engine that failed to initialise.
void GuiKernel::bind()
{
    const dynamic::LibInfo info = dynamic::createInstance(
        QFileInfo(engineFile()), KelvorApplication::getEngineName(),
        KelvorApplication::getCodeVersion(), KelvorApplication::getUpdateVersion(),
        QStringLiteral(KELVOR_ENGINE_KEY));
    // Stored before the try, so that destroyEngine() finds the engine when a later step throws.
    program_ = static_cast<kelvor::IProgram*>(info.object_);
    try {
        kelvor::IKernel* k = program_->getIKernel();
        // A true return from initialize means failure, and a missing kernel is treated the same
        // way.
        if (!k || k->initialize(GuiKernelInput::global_, GuiKernelOutput::global_))
            throw Exception("Kernel failed to initialize.");
        // The inline help's trees from the engine's documentation texts.
        helpTrees_ = std::make_unique<HelpTreeContainer>(k->outputCommandsForModel(),
                                                         k->outputTaviForModel());
        // Connected only after initialize, so a notice raised during initialisation is not
        // re-emitted.
        subscribe();
        if (const auto* ident = kelvor::findInterface<kelvor::IIdent>(program_)) {
            static const char* const types[] = {"",    "Alpha", "Beta", "Pre-release",
                                                "New version available", "Unsupported"};
            const int t = int(ident->getCodeType());
            // Code type 3 becomes "Pre-release" and 0 an empty label. A number outside the table
            // also gives an empty label instead of reading past its end.
            KelvorApplication::setCodeType(t >= 0 && t < 6 ? QString::fromLatin1(types[t])
                                                           : QString());
        }
        if (GuiKernelInput* input = GuiKernelInput::global_)
            input->setKernel(k);
        if (GuiProgram* p = GuiProgram::global_)
            p->setProgram(program_);
    } catch (...) {
        // The same order as in the destructor: trees first, then the engine. destroyEngine() also
        // detaches whatever subscribe() had attached by then.
        helpTrees_.reset();
        destroyEngine();
        throw;
    }
}

// Each lambda turns one engine signal into a Qt one. The kernel is used unchecked here, so this
// may run only after bind() has tested it.
void GuiKernel::subscribe()
{
    kelvor::IKernel* k = program_->getIKernel();
    k->abort.connect(this, [this] {
        Q_EMIT engineQuitNotice();
        if (GuiProgram* p = GuiProgram::global_)
            p->done();
    });
    k->pushInputItem.connect(this, [this](const char* type, const QString& name, bool start) {
        Q_EMIT pushInputItemNotice(type, name, start);
    });
    k->popInputItem.connect(this, [this](const char* type, const QString& name) {
        Q_EMIT popInputItemNotice(type, name);
    });
    k->restoreModelStateStart.connect(this, [this] { Q_EMIT restoreModelStateStartNotice(); });
    k->restoreModelStateEnd.connect(
        this, [this](const QString& path) { Q_EMIT restoreModelStateEndNotice(path); });
    k->restoreModelState.connect(this,
                                 [this](const QString& path) { Q_EMIT restoreModelStateNotice(path); });
    k->resetModelState.connect(this, [this] { Q_EMIT resetModelStateNotice(); });
    k->exportResultFile.connect(this,
                                [this](const QString& path) { Q_EMIT exportResultFileNotice(path); });
    k->importResultFile.connect(this,
                                [this](const QString& path) { Q_EMIT importResultFileNotice(path); });
    k->tagInEditor.connect(this, [this](const QString& source, long long line, long long from,
                                        long long to) { Q_EMIT tagInEditor(source, line, from, to); });
    // Without a base interface these notices are left out and the ones above still work.
    if (kelvor::IKernelBase* base = k->getIKernelBase()) {
        base->saveModelStateSignal.connect(
            this, [this](const QString& path) { Q_EMIT saveModelStateNotice(path); });
        base->modelChangedNotice.connect(this, [this](bool on) { Q_EMIT modelChangedNotice(on); });
        base->projectChangedNotice.connect(this,
                                           [this](bool on) { Q_EMIT projectChangedNotice(on); });
        base->startProcessingFile.connect(this, [this](const QString& file, const QString& type) {
            Q_EMIT startProcessingFileNotice(file, type);
        });
    }
    // Both attachments point into the engine; destroyEngine() takes them back by attaching null.
    if (Listen* listen = Listen::global_)
        listen->attach(kelvor::findInterface<kelvor::INoticeManager>(program_));
    if (GuiSettings* settings = GuiSettings::global_)
        settings->attach(kelvor::findInterface<kelvor::ISettings>(program_));
}

uint64_t GuiKernel::getStepNumber() const
{
    return program_ ? program_->getStep() : 0;
}

QStringList GuiKernel::getDataFileMasks() const
{
    return {"*.dat",   "*.edat",  "*.b3dat", "*.b2dat", "*.j3dat", "*.j2dat", "*.tmdat",
            "*.tvs",   "*.b3tvs", "*.b2tvs", "*.j3tvs", "*.j2tvs", "*.tmtvs", "*.dvr",
            "*.b3dvr", "*.b2dvr", "*.j3dvr", "*.j2dvr", "*.tmdvr", "*.txt",   "*.b3txt",
            "*.b2txt", "*.j3txt", "*.j2txt", "*.tmtxt", "*.log",   "*.py"};
}

void GuiKernel::shutdown()
{
    if (shutdown_)
        return;
    // Set before done(), so a call that comes back here while done() runs returns at once. The
    // destructor's call after an explicit shutdown does nothing either.
    shutdown_ = true;
    if (GuiProgram* p = GuiProgram::global_)
        p->done();
}

// Whoever was given a pointer into the engine loses it before the engine goes. Without an engine
// this returns at once, so the destructor can call it after a failed bind().
void GuiKernel::destroyEngine()
{
    if (!program_)
        return;
    if (Listen* listen = Listen::global_)
        listen->attach(nullptr);
    if (GuiSettings* settings = GuiSettings::global_)
        settings->attach(nullptr);
    if (GuiKernelInput* input = GuiKernelInput::global_)
        input->setKernel(nullptr);
    if (GuiProgram* p = GuiProgram::global_)
        p->setProgram(nullptr);
    kelvor::IProgram* program = program_;
    // Cleared before the destroy, so kernel() and getStepNumber() answer null and 0 if something
    // calls them meanwhile.
    program_ = nullptr;
    program->destroy();
}

} // namespace kelvorxd
