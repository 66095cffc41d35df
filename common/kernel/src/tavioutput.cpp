// TaviOutput: command sections of scripts through the kernel's command loop.
#include "kernel/src/tavioutput.h"

#include "base/src/baseexception.h"
#include "kernel/interface/ikernelinput.h"
#include "kernel/src/kernel.h"
#include "module/src/inputitem.h"
#include "module/src/inputstack.h"
#include "module/src/kernelinput.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "utility/src/interruptexception.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QList>

#include <exception>
#include <memory>

namespace kelvorxd {

namespace {

// Lines in memory whose relative names resolve in a given folder.
class TaviCommandItem : public InputItemStringList {
public:
    TaviCommandItem(const QList<kelvor::InputLine>& lines, const QString& directory)
        : InputItemStringList(lines), directory_(directory)
    {
    }
    QString directory() const override { return directory_; }

private:
    QString directory_;
};

} // namespace

QString TaviOutput::commandDirectory(const QString& source)
{
    // A drive path ("C:\...") and a network path ("\\server\...") count on every system, as
    // they did where scripts were first written; any other absolute path by this system's rule.
    const bool drive =
        source.size() >= 3 && source[1] == QLatin1Char(':') && source[2] == QLatin1Char('\\');
    const bool network = source.startsWith(QLatin1String("\\\\"));
    // The size test covers all three forms, so a source of fewer than three characters, an empty
    // one included, takes the process's folder. On a Unix system "/home/a/run.dat" gives
    // "/home/a".
    if (source.size() >= 3 && (drive || network || QFileInfo(source).isAbsolute()))
        return QFileInfo(source).absolutePath();
    return QDir::currentPath();
}

IString TaviOutput::sendCommand(const std::vector<kelvor::InputLine>& lines, bool suppress)
{
    // This also guards list.front() below, which needs at least one line.
    if (lines.empty())
        return IString();
    Kernel* kernel = kernel_;
    // Thrown outside the try block, so a missing kernel reaches the caller as an exception and not
    // as returned text.
    if (!kernel)
        throw Exception("Command sections cannot run: no engine takes the commands.");
    const QList<kelvor::InputLine> list(lines.begin(), lines.end());
    // The first line's source sets the folder for the whole section, whatever sources later lines
    // carry.
    const QString directory = commandDirectory(list.front().source_);
    auto item = std::make_unique<TaviCommandItem>(list, directory);
    item->interactive(false);
    item->newAllowed_ = false;
    item->safeInterrupt_ = false;
    try {
        // release() gives up ownership at the call itself; until then the unique_ptr frees the
        // item if a step above throws.
        return IString(kernel->processCommands(item.release(), directory, true, suppress));
    } catch (const kelvor::InterruptException&) {
        // This handler and the next must stay ahead of the std::exception one, which would
        // otherwise turn an interrupt or a quit derived from it into returned text.
        throw;
    } catch (const QuitException&) {
        throw;
    } catch (const std::exception& e) {
        return IString(e.what());
    }
}

kelvor::ITextOutput* TaviOutput::getITextOutput()
{
    Terminal* term = kernel_ ? kernel_->getTerminal() : nullptr;
    return term ? term->getITextOutput() : nullptr;
}

IString TaviOutput::currentInputDirectory()
{
    const Parse* parse = kernel_ ? kernel_->innermostParse() : nullptr;
    const InputStack* stack = parse ? parse->getStack() : nullptr;
    if (!stack)
        return IString();
    // absolutePath() completes a relative name against the process's folder without checking that
    // the folder exists.
    return IString(QDir(stack->currentInputDirectory()).absolutePath());
}

IString TaviOutput::projectPath()
{
    // The path comes through the global KernelInput and not kernel_, so it can be had even when
    // this object has no kernel.
    kelvor::KernelInput* kernel = kelvor::KernelInput::global_;
    kelvor::IKernelInput* input = kernel ? kernel->getIKernelInput() : nullptr;
    return input ? IString(input->getProjectPath()) : IString();
}

} // namespace kelvorxd
