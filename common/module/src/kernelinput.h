// KernelInput: the engine's side of the program's input interface. It holds the bound
// IKernelInput and answers ITextInput and IGUIInput over it (quietly when none is bound), owns
// the input record, the error record, the playback of recorded input and the restore point,
// times the processing of input, and installs the poll service's interrupt hook, through which
// an interrupt the program reports unwinds the running command.
//
// StartKernelTimingObject: the scope that times one batch of input processing.
#pragma once

#include "kernel/interface/ikernelbase.h"

#include "kernel/interface/iguiinput.h"
#include "kernel/interface/ikernelinput.h"
#include "utility/interface/itextinput.h"
#include "module/src/inputrecord.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace kelvor {

class Archive2;

// A point from which the model state can be recreated (a save file that was written or read):
// the command that recreates it, and whether that still holds: isValid is empty when it does,
// else the reason it does not (a file it depends on changed or went).
class RestoreObject {
public:
    virtual ~RestoreObject() = default;
    virtual QString getCommand() const = 0;
    virtual QString isValid() const = 0;
};

class KernelInput : public ITextInput, public IGUIInput, public IKernelBase {
public:
    // Makes itself global_ (the engine has one) and installs the interrupt hook.
    explicit KernelInput(IKernelInput* input = nullptr);
    ~KernelInput() override;
    KernelInput(const KernelInput&) = delete;
    KernelInput& operator=(const KernelInput&) = delete;

    static KernelInput* global_;

    // ITextInput: a line from the program; an empty line when none is bound.
    InputLine getInput(const InputContext& context) override;
    // The program's auto-test switch; false when none is bound.
    virtual bool autoTestMode() const;

    // IGUIInput, forwarded to the program's; without one, notices go nowhere, input boxes are
    // cancelled and the project requests answer why they failed.
    void notify(const QString& message) override;
    void messageBox(const QString& title, const QString& message) override;
    bool inputBox(const QString& title, const QString& label, QString* text) override;
    QString saveProject(const QString& path, bool isInteractive, bool isAutoSave) override;
    QString restoreProject(const QString& path, bool isInteractive, const QString& doc) override;
    QStringList getProjectMasterFileNames() override;

    // The program's input interface; null before binding and after the program disconnected.
    void setIKernelInput(IKernelInput* input);
    IKernelInput* getIKernelInput() const { return input_; }

    // Processing time: the clock runs from the outermost startTiming to its matching
    // stopTiming (nested pairs of recursive processing count once). In milliseconds.
    void startTiming();
    void stopTiming() noexcept;
    uint64_t timeProcessing() const;
    void setTimeProcessing(uint64_t ms);
    bool timing() const { return timingDepth_ > 0; }

    // The interrupt check: lets the program handle its events, then throws
    // InterruptException when the program reports an interrupt, or QuitException once a quit
    // was requested. The poll service's full check calls it.
    void interruptCheck();
    // Lets the program handle its pending events.
    void poll(bool allowUserInput, bool force);
    // The program is closing: the next interrupt check throws QuitException.
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // One key from the program (0 when none is bound).
    int getKey();
    // The program's answer (from 1) to a prompt; `ok` when none is bound.
    uint32_t prompt(const QString& message, const QString& options, const QString& keys,
                    uint32_t ok, uint32_t cancel);

    // The errors that ended interactive commands, oldest first: the last maxErrors of them.
    void addError(const QString& text);
    static constexpr int maxErrors = 100;
    const QStringList& errors() const { return errors_; }

    // The input record (also InputRecord::global_ while this object lives).
    InputRecord& record() { return *record_; }
    const InputRecord& record() const { return *record_; }
    void addInput(const InputLine& line, bool replaceLast = false)
    {
        record_->addInput(line, replaceLast);
    }
    void addMaskedInput(const InputLine& line, const QString& masked)
    {
        record_->addMaskedInput(line, masked);
    }
    void save(Archive2& archive) const { record_->save(archive); }
    void restore(Archive2& archive) { record_->restore(archive); }

    // Playback of recorded input: the lines of a file (false when it cannot be opened; a file
    // that is not a regular one, too large or holding a NUL byte raises the Exception of
    // kelvorxd::InputItemFile::readLines), or the
    // record without its last n lines (undone lines left out). The lines are handed out by
    // nextPlaybackLine until the end or stopPlayback.
    bool startPlayback(const QString& path);
    void startPlayback(uint32_t n);
    void stopPlayback();
    bool isPlayback() const { return playing_; }
    bool nextPlaybackLine(InputLine* line);

    // Takes ownership; null clears it.
    void setRestorePoint(RestoreObject* point) { restorePoint_.reset(point); }
    RestoreObject* restorePoint() const { return restorePoint_.get(); }

    // Empties the record, the errors and the restore point; the processing time starts again
    // from 0. A playback that runs goes on: it resets the model before it replays, and the
    // lines it replays may reset it again ("model new").
    void reset();

private:
    void startPlaybackOf(QList<InputLine> lines);
    // Starts the clock of the outermost batch.
    void startClock();
    // Takes a pair of readings of the clock and the counter for the counter's rate.
    void calibrate(std::chrono::steady_clock::time_point now, uint64_t ticks);
    // Nanoseconds from the batch's start to `now` (the clock), `ticks` (the counter).
    int64_t elapsedNs(std::chrono::steady_clock::time_point now, uint64_t ticks) const;

    IKernelInput* input_ = nullptr;
    std::unique_ptr<InputRecord> record_;
    QStringList errors_;
    QList<InputLine> playback_;
    int playbackNext_ = 0;
    bool playing_ = false;
    std::unique_ptr<RestoreObject> restorePoint_;
    int timingDepth_ = 0;
    uint64_t timeProcessed_ = 0;
    // A batch is summed in whole milliseconds, so one that ran well under one adds nothing. The
    // processor's cycle counter, where it runs at one constant rate, tells that for a fraction
    // of a clock read: once its rate is known (measured against the clock over at least 20 ms
    // from the first batch, again each time that span doubles), a batch starts with the counter
    // alone and reads the clock at its end only when it ran half a millisecond or more; its
    // time is then the counter's span at that rate (no more than the clock's span from the
    // last reading before the batch). Until then, or without such a counter, the clock times
    // each batch at both ends.
    std::chrono::steady_clock::time_point timingStart_; // the batch's start, when startRead_
    bool startRead_ = false;
    uint64_t startTicks_ = 0;
    std::chrono::steady_clock::time_point lastRead_; // the latest clock reading
    std::chrono::steady_clock::time_point baseTime_; // the first pair of readings
    uint64_t baseTicks_ = 0;
    int64_t nextRate_ = -1;    // when to measure the rate again (ns after baseTime_), -1: no base
    double ticksPerNs_ = 0;    // 0 while unknown
    uint64_t shortTicks_ = 0;  // half a millisecond's cycles; 0 while unknown
    std::atomic<bool> quit_{false};
};

// Times one batch of command processing, also when it ends by an exception.
class StartKernelTimingObject {
public:
    StartKernelTimingObject() : input_(KernelInput::global_)
    {
        if (input_)
            input_->startTiming();
    }
    ~StartKernelTimingObject()
    {
        if (input_)
            input_->stopTiming();
    }
    StartKernelTimingObject(const StartKernelTimingObject&) = delete;
    StartKernelTimingObject& operator=(const StartKernelTimingObject&) = delete;

private:
    KernelInput* input_;
};

} // namespace kelvor
