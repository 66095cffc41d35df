// The product's engine object.
#include "zazevavir/src/ruvavuvar.h"

#include "kernel/interface/ikernelinput.h"
#include "kernel/src/buildinfo.h"
#include "module/src/ident.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace zazevavir {

RuvavuVAR* RuvavuVAR::global_ = nullptr;

RuvavuVAR::RuvavuVAR()
{
    global_ = this;
}

RuvavuVAR::~RuvavuVAR()
{
    allowPolling(false);
    // A hook that fails while the engine goes cannot stop it going.
    try {
        KernelFull::resetModel(true);
    } catch (...) {
    }
    if (global_ == this)
        global_ = nullptr;
}

uint64_t RuvavuVAR::getStep() const
{
    return KernelFull::getStep();
}

bool RuvavuVAR::initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output)
{
    kelvorxd::Ident* ident = kelvorxd::Ident::instance();
    ident->initVersion(kelvorxd::buildinfo::majorVersion);
    ident->setRelease(1);
    ident->setName(QString::fromLatin1(kelvorxd::buildinfo::engineName));
    ident->setPrompt(QString::fromLatin1(kelvorxd::buildinfo::enginePrompt));
    ident->setThirdName(QString::fromLatin1(kelvorxd::buildinfo::engineName));
    if (KernelFull::initialize(input, output))
        return true;
    try {
        resetModel(true);
        processPersistantCommands();
        return false;
    } catch (const std::exception& e) {
        return reportInitializeError(&e);
    } catch (...) {
        return reportInitializeError(nullptr);
    }
}

bool RuvavuVAR::commandLineArguments(const QStringList& arguments)
{
    return Kernel::commandLineArguments(arguments);
}

void RuvavuVAR::resetProject(bool notify)
{
    KernelFull::resetProject(notify);
    clearProjectChanged();
}

QStringList RuvavuVAR::getProjectMasterFileNames()
{
    const QStringList program = KernelFull::getProjectMasterFileNames();
    kelvor::IKernelInput* input = getIKernelInput();
    if (!input)
        return program;
    const QString folder = QFileInfo(input->getProjectPath()).absolutePath();
    const QStringList found =
        QDir(folder).entryList(QStringList{QStringLiteral("master-private.*dat")}, QDir::Files,
                               QDir::Name | QDir::IgnoreCase);
    if (found.isEmpty())
        return program;
    return QStringList{found.front()};
}

} // namespace zazevavir
