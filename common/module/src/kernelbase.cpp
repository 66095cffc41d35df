// The kernel base: flags with their notices, the current input line, deferred callbacks, test
// folders, and the input record's masker.
#include "module/src/kernelbase.h"

#include "module/src/inputstack.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace kelvorxd {

KernelBase* KernelBase::global_ = nullptr;

KernelBase::KernelBase(kelvor::IKernelInput* input) : kelvor::KernelInput(input)
{
    global_ = this;
    // Masks by the rule of the echo, following continued commands line by line, the lines that
    // no parser has split (a definition's body, lines a script or the debugger reads); the
    // command loop records its lines as its parser masked them.
    auto masker = std::make_shared<SecretMasker>();
    record().setMasker([masker](const QString& line) { return masker->mask(line); },
                       [masker] { masker->reset(); });
}

KernelBase::~KernelBase()
{
    if (global_ == this)
        global_ = nullptr;
}

bool KernelBase::autoTestMode() const
{
    return autoTest_ || kelvor::KernelInput::autoTestMode();
}

void KernelBase::logEvent(const QString&)
{
}

void KernelBase::addTestDirectory(const std::string& directories)
{
    size_t start = 0;
    while (start <= directories.size()) {
        size_t end = directories.find(';', start);
        if (end == std::string::npos)
            end = directories.size();
        IString entry = IString(directories.substr(start, end - start));
        const size_t first = entry.find_first_not_of(" \t");
        const size_t last = entry.find_last_not_of(" \t");
        entry =
            first == std::string::npos ? IString() : IString(entry.substr(first, last - first + 1));
        if (!entry.empty() && std::find(testDirectories_.begin(), testDirectories_.end(), entry) ==
                                  testDirectories_.end())
            testDirectories_.push_back(entry);
        start = end + 1;
    }
}

void KernelBase::setModelChanged()
{
    if (modelChanged_)
        return;
    modelChanged_ = true;
    modelChangedNotice(true);
}

void KernelBase::clearModelChanged()
{
    if (!modelChanged_)
        return;
    modelChanged_ = false;
    modelChangedNotice(false);
}

void KernelBase::setProjectChanged()
{
    if (projectChanged_)
        return;
    projectChanged_ = true;
    projectChangedNotice(true);
}

void KernelBase::clearProjectChanged()
{
    if (!projectChanged_)
        return;
    projectChanged_ = false;
    projectChangedNotice(false);
}

void KernelBase::setInCycle(bool on)
{
    if (inCycle_ == on)
        return;
    inCycle_ = on;
    cyclingChangeNotice(on);
}

void KernelBase::setCurrentInput(const kelvor::InputLine& line)
{
    setCurrentInput(int(line.line_), line.source_, line.interactive_, line.newAllowed_,
                    line.safeInterruptAllowed_);
}

void KernelBase::addDeferredCallback(std::function<void()> callback)
{
    if (callback)
        deferred_.push_back(std::move(callback));
}

void KernelBase::runDeferredCallbacks()
{
    // Callbacks added while these run wait for the next call.
    std::vector<std::function<void()>> now;
    now.swap(deferred_);
    std::exception_ptr first;
    for (auto& callback : now) {
        try {
            callback();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace kelvorxd
