// The calculation processes of the model and their solve targets.
//
// A Process has a name (also its command keyword), is configured or not, and is on or off;
// it is active when both. Its keyword handler takes "active <bool>" and "energy <bool>". The
// mechanical process (ProcessMechanical::global_) is configured and on from the start; the
// thermal one is off until configured. The mechanical process offers the solve targets
// "ratio", "ratio-average", "ratio-maximum", "ratio-local" and "convergence", each only while a
// loaded module supplies its value (supply/withdraw); a target is met when the value is at or
// below its limit.
//
// ProcessList (ProcessList::global_, IProcessList) owns the processes, in the order added.
#pragma once

#include "kernel/interface/iprocesslist.h"

#include "utility/src/listown.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class Process;
class Terminal;

// One target of a solve: a quantity and the limit it must reach.
class SolveTarget {
public:
    using Quantity = std::function<double()>;
    SolveTarget(const QString& keyword, double limit, Quantity quantity, const Process* process);
    virtual ~SolveTarget() = default;

    const QString& keyword() const { return keyword_; }
    const Process* process() const { return process_; }
    double limit() const { return limit_; }
    // The quantity's value now.
    virtual double currentValue(const Process* process = nullptr) const;
    // A limit value from what the command gave; a value that is no number throws Exception.
    static double convert(const QVariant& value, const Process* process = nullptr);
    // Met: the value is at or below the limit.
    virtual bool met() const { return currentValue() <= limit_; }
    // Column header of the cycling display.
    QString header() const { return keyword_; }
    // True when the target takes no part (its quantity is gone).
    bool skip() const { return !quantity_; }

private:
    QString keyword_;
    double limit_;
    Quantity quantity_;
    const Process* process_;
};

using SolveTargetList = kelvor::ListOwn<SolveTarget*>;

class Process {
public:
    Process(const QString& name, bool configured, bool on);
    virtual ~Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    const QString& name() const { return name_; }
    QString getName() const { return name_; }
    // The name in UTF-8, made once: the command loop matches it against every line.
    const std::string& keyword() const { return keyword_; }
    bool configured() const { return configured_; }
    bool getConfigured() const { return configured_; }
    void setConfigured(bool on) { configured_ = on; }
    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    virtual bool isActive() const { return configured_ && on_; }
    virtual bool isFollower() const { return false; }
    // The solve keywords the process offers now.
    virtual QStringList getLimitKeywords() const { return QStringList(); }
    // A target for one of getLimitKeywords() (matched without regard to case), else null.
    virtual SolveTarget* createTarget(const QVariant& value, const QString& keyword) const;
    // Takes one of the process's settings from the line: true when it took one.
    virtual bool command(kelvor::IParse& parse);
    virtual QStringList listLines() const;
    bool energyOn() const { return energy_; }
    void setEnergy(bool on) { energy_ = on; }
    virtual void printEnergy(Terminal& term) const;
    // Model time the process has run.
    double totalTime() const { return totalTime_; }
    void addTime(double dt) { totalTime_ += dt; }
    // The model's settings back to the start: energy off, no time run (the name, the
    // configuration and the on switch are the session's).
    virtual void reset();
    virtual void save(kelvor::Archive2& archive) const;
    virtual bool restore(kelvor::Archive2& archive, uint64_t label);

private:
    QString name_;
    std::string keyword_;
    bool configured_;
    bool on_;
    bool energy_ = false;
    double totalTime_ = 0.0;
};

class ProcessMechanical : public Process {
public:
    ProcessMechanical();
    ~ProcessMechanical() override;
    static ProcessMechanical* global_;

    // The solve keywords the process can offer, in their order.
    static const QStringList& knownKeywords();
    // A module supplies the value of a known keyword (a second supply replaces the first);
    // withdraw removes everything owner supplied.
    void supply(const QString& keyword, const void* owner, SolveTarget::Quantity quantity);
    void withdraw(const void* owner);

    QStringList getLimitKeywords() const override;
    SolveTarget* createTarget(const QVariant& value, const QString& keyword) const override;

private:
    struct Supplied {
        QString keyword;
        const void* owner;
        SolveTarget::Quantity quantity;
    };
    const Supplied* find(const QString& keyword) const;
    std::vector<Supplied> supplied_;
};

class ProcessThermal : public Process {
public:
    ProcessThermal();
    ~ProcessThermal() override;
    static ProcessThermal* global_;
};

class ProcessList : public IProcessList {
public:
    ProcessList();
    virtual ~ProcessList();
    ProcessList(const ProcessList&) = delete;
    ProcessList& operator=(const ProcessList&) = delete;

    static ProcessList* global_;
    static ProcessList* instance() { return global_; }

    // Takes ownership; null is ignored.
    void add(Process* process);
    std::vector<Process*> allProcesses(bool activeOnly) const;
    // The processes in the order they were added (a list only grows).
    size_t size() const { return processes_.size(); }
    Process* process(size_t index) const { return processes_[index].get(); }
    // Changes whenever the processes may have: a number that no other list, and no earlier
    // state of this one, had (for answers kept per word).
    uint64_t generation() const { return generation_; }
    // The process whose name is the current word (consumed), or null (nothing consumed).
    Process* findProcess(kelvor::IParse& parse) const;
    Process* findProcess(const QString& name) const;
    QStringList getProcessNames(bool activeOnly) const override;
    // The solve keywords of the active processes, without repeats, in process order.
    QStringList getLimitKeywords() const override;
    // A target for keyword: from process when given, else from the first active process
    // that offers it; null when none does.
    SolveTarget* createTarget(const QVariant& value, const QString& keyword,
                              const Process* process) const;
    // "model energy [process] <bool>": the energy switch of that process, or of every active
    // one. Raises the parser's error on a missing or bad value.
    void energyCommand(kelvor::IParse& parse);
    // "model configure <process>": configures and switches on the process named; true when
    // the word was a process.
    bool configureCommand(kelvor::IParse& parse);
    // Ready once the engine has started; set by the module command object.
    bool ready() const { return ready_; }
    void setReady(bool on) { ready_ = on; }

    virtual void reset();
    virtual void remap(kelvor::Archive2& archive);
    // The "ProcessList" block: one object per process, labelled with its name.
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);

private:
    std::vector<std::unique_ptr<Process>> processes_;
    uint64_t generation_;
    bool ready_ = false;
};

// The scripting intrinsics of the two processes; they have none yet.
class LibraryProcessMechanical {
public:
    static void registerAll() {}
};
class LibraryProcessThermal {
public:
    static void registerAll() {}
};

} // namespace kelvorxd
