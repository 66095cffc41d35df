// The kernel input: forwarding to the program's input interface, timing, the interrupt hook,
// errors, playback and the restore point.
#include "module/src/kernelinput.h"

#include "module/src/inputitem.h"
#include "utility/src/poll.h"
#include "utility/src/interruptexception.h"
#include "utility/src/pollservice.h"

#include <QtCore/QFileInfo>

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace kelvor {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Whether the cycle counter runs at one constant rate in every power state (invariant).
bool timingCounterInvariant()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 0x80000007 can be asked for only when the highest extended leaf reaches it; on a
    // processor without it the counter is treated as not constant.
    if (__get_cpuid_max(0x80000000, nullptr) < 0x80000007)
        return false;
    __cpuid(0x80000007, a, b, c, d);
    // Bit 8 of EDX in this leaf is the processor's invariant time stamp counter flag.
    return (d & (1u << 8)) != 0;
}

const bool haveTimingCounter = timingCounterInvariant();

uint64_t timingCounter()
{
    // With a constant 0 here calibrate returns at once, so shortTicks_ stays 0 and each batch is
    // timed by the clock.
    return haveTimingCounter ? __rdtsc() : 0;
}
#else
constexpr bool haveTimingCounter = false;

uint64_t timingCounter()
{
    return 0;
}
#endif

// The rate is measured over at least this long before it is used.
constexpr int64_t timingRateSpanNs = 20'000'000;

} // namespace

KernelInput* KernelInput::global_ = nullptr;

KernelInput::KernelInput(IKernelInput* input)
    : input_(input), record_(std::make_unique<InputRecord>())
{
    global_ = this;
    InputRecord::global_ = record_.get();
    // The hook looks up global_ at each call instead of capturing this, so it serves whichever
    // kernel input was made last.
    pollservice::setInterruptHook([](bool) {
        if (KernelInput* k = KernelInput::global_)
            k->interruptCheck();
    });
}

KernelInput::~KernelInput()
{
    // An older object that dies after a newer one was made must leave the newer one's hook and
    // pointer in place.
    if (global_ == this) {
        pollservice::setInterruptHook({});
        global_ = nullptr;
    }
}

InputLine KernelInput::getInput(const InputContext& context)
{
    return input_ ? input_->getInput(context) : InputLine();
}

bool KernelInput::autoTestMode() const
{
    return input_ && input_->autoTestMode();
}

void KernelInput::notify(const QString& message)
{
    if (IGUIInput* gui = input_ ? input_->getIGUIInput() : nullptr)
        gui->notify(message);
}

void KernelInput::messageBox(const QString& title, const QString& message)
{
    if (IGUIInput* gui = input_ ? input_->getIGUIInput() : nullptr)
        gui->messageBox(title, message);
}

bool KernelInput::inputBox(const QString& title, const QString& label, QString* text)
{
    IGUIInput* gui = input_ ? input_->getIGUIInput() : nullptr;
    return gui && gui->inputBox(title, label, text);
}

QString KernelInput::saveProject(const QString& path, bool isInteractive, bool isAutoSave)
{
    IGUIInput* gui = input_ ? input_->getIGUIInput() : nullptr;
    if (!gui)
        return QStringLiteral("Projects cannot be saved without the program.");
    return gui->saveProject(path, isInteractive, isAutoSave);
}

QString KernelInput::restoreProject(const QString& path, bool isInteractive, const QString& doc)
{
    IGUIInput* gui = input_ ? input_->getIGUIInput() : nullptr;
    if (!gui)
        return QStringLiteral("Projects cannot be restored without the program.");
    return gui->restoreProject(path, isInteractive, doc);
}

QStringList KernelInput::getProjectMasterFileNames()
{
    IGUIInput* gui = input_ ? input_->getIGUIInput() : nullptr;
    return gui ? gui->getProjectMasterFileNames() : QStringList();
}

void KernelInput::setIKernelInput(IKernelInput* input)
{
    // The pointer is borrowed and never deleted here, so null must be set before the program's
    // object goes away.
    input_ = input;
}

void KernelInput::startClock()
{
    startTicks_ = timingCounter();
    // While the rate is unknown the batch needs a clock reading at its start; later the counter
    // reading alone is enough.
    startRead_ = shortTicks_ == 0;
    if (!startRead_)
        return;
    timingStart_ = std::chrono::steady_clock::now();
    lastRead_ = timingStart_;
    calibrate(timingStart_, startTicks_);
}

void KernelInput::calibrate(std::chrono::steady_clock::time_point now, uint64_t ticks)
{
    if (!haveTimingCounter)
        return;
    // The first pair of readings becomes the fixed base. Every later rate is measured from it, so
    // the span grows and the error of a single reading weighs less.
    if (nextRate_ < 0) {
        baseTime_ = now;
        baseTicks_ = ticks;
        nextRate_ = timingRateSpanNs;
        return;
    }
    const int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - baseTime_).count();
    // The second test keeps the unsigned difference below from wrapping and the rate from being 0.
    if (ns < nextRate_ || ticks <= baseTicks_)
        return;
    ticksPerNs_ = double(ticks - baseTicks_) / double(ns);
    // At least 1, because 0 means that the rate is unknown. For example, 60,000,000 ticks over 20
    // ms give 3 ticks per ns, a limit of 1,500,000 ticks and the next measurement at 40 ms.
    shortTicks_ = std::max<uint64_t>(1, uint64_t(ticksPerNs_ * 500'000.0));
    nextRate_ = 2 * ns;
}

int64_t KernelInput::elapsedNs(std::chrono::steady_clock::time_point now, uint64_t ticks) const
{
    if (startRead_)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(now - timingStart_).count();
    if (ticks < startTicks_)
        return 0;
    // The rate is not 0 here: startRead_ is false only when calibrate had already set shortTicks_,
    // and it sets the rate with it.
    const auto counted = int64_t(double(ticks - startTicks_) / ticksPerNs_);
    // The last clock reading is no later than the batch's start, so the real time cannot exceed
    // the span since then; this caps a rate that is slightly off.
    return std::min(counted,
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastRead_).count());
}

void KernelInput::startTiming()
{
    if (timingDepth_++ == 0)
        startClock();
}

void KernelInput::stopTiming() noexcept
{
    // A stop without a start is ignored, so the depth never becomes negative.
    if (timingDepth_ == 0)
        return;
    if (--timingDepth_ == 0) {
        const uint64_t ticks = timingCounter();
        // Under half a millisecond the batch would add 0 anyway, so the clock is not read. A
        // counter that went backwards fails the second test and takes the full path.
        if (shortTicks_ != 0 && ticks >= startTicks_ && ticks - startTicks_ < shortTicks_)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Fractions are dropped: 5,700,000 ticks at 3 per ns are 1.9 ms and add 1.
        timeProcessed_ += uint64_t(elapsedNs(now, ticks) / 1'000'000);
        // Set only after elapsedNs has used the previous reading as its cap; set earlier, the cap
        // would be 0 and so would the time of a batch started by the counter alone.
        lastRead_ = now;
        calibrate(now, ticks);
    }
}

uint64_t KernelInput::timeProcessing() const
{
    uint64_t ms = timeProcessed_;
    if (timingDepth_ > 0)
        ms += uint64_t(elapsedNs(std::chrono::steady_clock::now(), timingCounter()) / 1'000'000);
    return ms;
}

void KernelInput::setTimeProcessing(uint64_t ms)
{
    timeProcessed_ = ms;
    // Restarts the running batch, or stopTiming would add the time from before this call to the
    // new value.
    if (timingDepth_ > 0)
        startClock();
}

void KernelInput::interruptCheck()
{
    // Polling comes first, so that a quit or an interrupt arriving with these events is seen by
    // the tests below. A quit wins over an interrupt.
    poll(false, false);
    if (quit_)
        throw QuitException();
    if (input_ && input_->hasBeenInterrupted())
        throw InterruptException(false);
}

void KernelInput::poll(bool allowUserInput, bool force)
{
    if (input_)
        input_->poll(allowUserInput, force);
}

int KernelInput::getKey()
{
    return input_ ? input_->getKey() : 0;
}

uint32_t KernelInput::prompt(const QString& message, const QString& options, const QString& keys,
                             uint32_t ok, uint32_t cancel)
{
    return input_ ? input_->prompt(message, options, keys, ok, cancel) : ok;
}

void KernelInput::addError(const QString& text)
{
    if (errors_.size() >= maxErrors)
        errors_.removeFirst();
    errors_.append(text);
}

bool KernelInput::startPlayback(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir() || !info.isReadable())
        return false;
    const QString source = info.absoluteFilePath();
    QList<InputLine> lines;
    uint32_t n = 0;
    // The whole file is read before any state changes, so an exception from readLines leaves a
    // running playback as it was.
    for (const QString& text : kelvorxd::InputItemFile::readLines(source, "Playback file"))
        lines.append(InputLine(text, source, ++n, false, false));
    startPlaybackOf(std::move(lines));
    return true;
}

void KernelInput::startPlayback(uint32_t n)
{
    QList<InputLine> lines;
    for (const InputLine& line : record_->lines())
        if (!line.undone_)
            lines.append(line);
    // Undone lines are already left out, so n counts only lines that still stand. Of 5 lines, n =
    // 2 leaves the first 3, and n = 9 leaves none.
    lines.erase(lines.end() - std::min<qsizetype>(lines.size(), qsizetype(n)), lines.end());
    startPlaybackOf(std::move(lines));
}

void KernelInput::startPlaybackOf(QList<InputLine> lines)
{
    playback_ = std::move(lines);
    playbackNext_ = 0;
    // Starting over a running playback replaces its lines without a second start notice.
    const bool was = playing_;
    playing_ = true;
    if (!was)
        record_->playbackActiveChanged(true, 0.0);
}

void KernelInput::stopPlayback()
{
    playback_.clear();
    playbackNext_ = 0;
    if (playing_) {
        playing_ = false;
        record_->playbackActiveChanged(false, 100.0);
    }
}

bool KernelInput::nextPlaybackLine(InputLine* line)
{
    // The end is noticed on the call after the last line, so isPlayback stays true while that line
    // is being processed. An empty playback also ends here, at its first request.
    if (!playing_ || playbackNext_ >= playback_.size()) {
        stopPlayback();
        return false;
    }
    *line = playback_[playbackNext_++];
    // The index has already moved on: the first of 4 lines reports 25, the last 100.
    record_->playbackActiveChanged(true, 100.0 * playbackNext_ / playback_.size());
    return true;
}

void KernelInput::reset()
{
    record_->clear();
    errors_.clear();
    restorePoint_.reset();
    timeProcessed_ = 0;
    if (timingDepth_ > 0)
        startClock();
}

} // namespace kelvor
