// The state reports for the program: the program settings row by row, the model-state report
// built by the module list on a worker thread; and the help front page.
#include "kernel/src/kernel.h"
#include "kernel/src/kernelaccess.h"

#include "kernel/interface/ikernelinput.h"
#include "kernel/interface/ikerneloutput.h"
#include "kernel/src/modulelist.h"
#include "module/src/globals.h"
#include "module/src/kernelsettings.h"
#include "system/include/system.h"

#include <fmt/format.h>

#include <QtCore/QFileInfo>

#include <exception>
#include <thread>

namespace kelvorxd {

namespace {

using kernelaccess::onOff;

} // namespace

// Builds the tables that report the state of the program and of the model, and opens the help
// front page. A table maps a key to its value. The program's rows are filled here, each with a
// value and a description, from the settings, the globals and the output object; a missing source
// gives an empty, zero or false value instead of an error. The model's rows come from the module
// list, which fills a map on a worker thread that has ended before the map is copied into the
// table.
kelvor::StateInfoOutput Kernel::getProgramStateInformation()
{
    kelvor::StateInfoOutput info;
    const Settings* s = Settings::instance();
    auto row = [&](const char* key, const QString& value, const char* description) {
        info[QString::fromLatin1(key)] = QStringList() << value << QString::fromLatin1(description);
    };
    row("automatic-model-save active", onOff(s && s->getAutoModelSave()),
        "Automatic save while cycling");
    row("automatic-model-save directory", s ? s->getAutoModelSaveDirectory() : QString(),
        "Directory to save in while cycling");
    row("automatic-model-save interval",
        QString::fromStdString(fmt::format("{:g}", s ? s->getAutoModelSaveInterval() : 0.0)),
        "Automatic save interval in hours");
    row("customer-title-1", s ? s->getCustomerTitle1() : QString(), "Customer title 1");
    row("customer-title-2", s ? s->getCustomerTitle2() : QString(), "Customer title 2");
    row("directory", kelvor::system::getCurrentDirectory(), "Current working directory");
    row("echo", onOff(s && s->getEcho()), "Echo to command line");
    const Globals* g = Globals::instance();
    const uint32_t threads = g ? g->getThreads() : 0;
    // The word depends on the count alone: with 8 processors, 8 threads give "automatic" and 4
    // give "4". Without globals the count is 0.
    row("threads",
        threads == kelvor::system::getNumberOfProcessors() ? QStringLiteral("automatic")
                                                           : QString::number(threads),
        "Number of threads");
    row("warning", onOff(output_ && output_->isWarningOn()), "Warning mode");
    row("floating-point-check",
        onOff(kelvor::system::floatingPointCheckStatus() != kelvor::system::FloatingPointCheckOff),
        "Floating point check");
    row("log", onOff(s && s->getLog()), "Log state");
    row("log-file", s ? s->getLogFileName() : QString(), "Log file name");
    row("notice", onOff(output_ && output_->isInformationOn()), "Notice mode");
    return info;
}

// The report is built on a thread of its own, joined at once. An error there never ends the
// process: the caller gets the entries written so far, and the message goes to the event log.
kelvor::StateInfoOutput Kernel::getModelStateInformation()
{
    ModelStateMap map;
    QString failure;
    if (const ModuleList* modules = ModuleList::global_) {
        // The worker writes map and failure by reference, so the join has to come before either is
        // read. An exception that left the thread function would end the process, hence the catch
        // of everything inside it.
        std::thread worker([&]() {
            try {
                modules->modelStateInformation(map);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            } catch (...) {
                failure = QStringLiteral("Unknown error.");
            }
        });
        worker.join();
    }
    // Logging waits for the join, so logEvent runs on the caller's thread.
    if (!failure.isEmpty())
        logEvent(QStringLiteral("The model-state report failed: ") + failure);
    kelvor::StateInfoOutput info;
    for (const auto& [key, value] : map)
        info[key] = value;
    return info;
}

void Kernel::onHelp()
{
    kelvor::IKernelInput* input = getIKernelInput();
    if (!input || !output_)
        return;
    const QString folder = kelvor::system::getApplicationDir();
    QString path = folder + QLatin1Char('/') + input->getHelpFileFrontPage();
    // The page below the program's folder comes first. If it is no file, the path of the
    // documentation build is passed on without a check of its own.
    if (!QFileInfo(path).isFile())
        path = folder + QStringLiteral("/../../docproject/build/html/contents.html");
    output_->displayHelpFile(path, QString(), 0, QStringLiteral("Mainwin"));
}

} // namespace kelvorxd
