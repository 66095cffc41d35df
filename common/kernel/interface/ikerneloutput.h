// IKernelOutput: what the engine tells the program: information, warnings and errors with
// their source position, progress, notices, cycling output, the parsed "plot" and "-gui"
// commands, help pages, and the switches of information and warnings.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

namespace kelvor {

class IParse;
class ITextOutput;

class IKernelOutput {
public:
    virtual void information(const QString& message) = 0;
    virtual void warning(const QString& message, uint32_t level, int line,
                         const QString& source) = 0;
    // `expected`: the error ended a command and reading goes on.
    virtual void error(const QString& message, int line, const QString& source, bool expected) = 0;
    // -1 opens a progress display titled `title`, 0 to 100 report, 101 closes it.
    virtual void progress(int percent, const QString& title) = 0;
    virtual void waitNotice(bool show, const QString& message) = 0;
    virtual void promptNotice(const QString& message) = 0;
    // Cycling display, modes 0 to 4.
    virtual void cyclingOutput(uint32_t mode, const QStringList& lines) = 0;
    virtual ITextOutput* getITextOutput() = 0;
    virtual void interfacePlotCommand(IParse& parse) = 0;
    virtual void interfaceGuiCommand(IParse& parse) = 0;
    virtual void informationOn(bool on) = 0;
    virtual bool isInformationOn() const = 0;
    virtual void warningOn(bool on) = 0;
    virtual bool isWarningOn() const = 0;
    virtual void globalPaginationOn(bool on) = 0;
    virtual void logEvent(const QString& event) = 0;
    virtual void displayHelpFile(const QString& path, const QString& text, int anchor,
                                 const QString& window) = 0;
    virtual ~IKernelOutput() = default;
};

} // namespace kelvor
