// TaviOutput: command sections of scripts through the kernel's command loop.
#include "kernel/src/tavioutput.h"

#include "base/src/baseexception.h"
#include "kernel/src/kernel.h"
#include "utility/src/interruptexception.h"

#include <QtCore/QList>

#include <exception>

namespace kelvorxd {

IString TaviOutput::sendCommand(const std::vector<kelvor::InputLine>& lines)
{
    Kernel* kernel = kernel_;
    if (!kernel)
        throw Exception("Command sections cannot run: no engine takes the commands.");
    const QList<kelvor::InputLine> list(lines.begin(), lines.end());
    try {
        return IString(kernel->processCommands(list, QString(), true));
    } catch (const kelvor::InterruptException&) {
        throw;
    } catch (const QuitException&) {
        throw;
    } catch (const std::exception& e) {
        return IString(e.what());
    }
}

} // namespace kelvorxd
