// FactorOfSafety (FactorOfSafety::global_, IFactorOfSafety): the strength-reduction search for
// the factor of safety. The model is saved once; every trial restores that state, divides the
// strengths of the active scalable elements by the trial factor and cycles in stages of the
// characteristic number of steps until the solve targets are met within a stage (stable) or a
// target falls by less than 5 % over a whole stage, or six stages pass (unstable). A bracket
// (largest stable, smallest unstable factor) is found by halving or doubling from 1, or checked
// when given, then bisected until narrower than the resolution. Saves and restores go through
// the kernel's file-level operations with the Quiet notice. The result is published as the
// global factor of safety and its tolerance; per-element velocities of every trial are kept
// for getFOSData and saved with the model ("FactorOfSafety" block).
#pragma once

#include "kernel/interface/ifactorofsafety.h"
#include "module/src/noticecode.h"
#include "module/src/process.h"
#include "module/src/solver.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <limits>
#include <map>
#include <utility>

namespace kelvor {
class Archive2;
}

namespace kelvorxd {

class InputStack;
class Terminal;

class FactorOfSafety : public SolveUpdate, public IFactorOfSafety {
public:
    enum Operation {
        ResponseOperation = 0,
        InitialStableOperation = 1,
        InitialUnstableOperation = 2,
        CheckingBracketOperation = 3,
        BracketingOperation = 4
    };
    struct CaseLess {
        bool operator()(const QString& a, const QString& b) const
        {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    using FOSTypeMap = std::map<QString, FOSDataMap, CaseLess>;

    // Registers the events "fos_start" and "fos_complete" and becomes global_.
    FactorOfSafety();
    ~FactorOfSafety() override;
    FactorOfSafety(const FactorOfSafety&) = delete;
    FactorOfSafety& operator=(const FactorOfSafety&) = delete;

    static FactorOfSafety* global_;

    virtual void setFilenamePrefix(const QString& prefix) { filenamePrefix_ = prefix; }
    // One search on the stack's terminal (see above); errors after the start end it with
    // " Search for FoS aborted prematurely (%1).".
    virtual void solve(InputStack& stack);
    // Every parameter back to its default.
    void initialize();
    // The search's data of the model go.
    void resetModel();

    // IFactorOfSafety.
    const FOSDataMap& getDataMap(const QString& name) const override;
    const FOSValues& getFOSValues() const override { return modelValues_; }
    double getFOSData(const QString& name, uint64_t id, double velocityLimit) const override;
    uint32_t getFOSNotice() const override;

    // The cycling display while the search cycles.
    QStringList getCycleStatusHeader() const override;
    QStringList getCycleStatus() const override;
    QStringList getCycleLimits() const override;

    void save(kelvor::Archive2& a) const;
    bool restore(kelvor::Archive2& a, uint64_t label);
    void remap(kelvor::Archive2&) {}

    // The parameters of the command.
    void setBracket(double stable, double unstable) { bracket_ = {stable, unstable}; }
    void setCharacteristicSteps(uint32_t steps) { characteristicSteps_ = steps; }
    void setPerturbationFactor(double factor) { perturbationFactor_ = factor; }
    void setResolution(double resolution) { resolution_ = resolution; }
    void setAssociated(bool on) { associated_ = on; }
    void setRatio(double v) { ratio_ = v; }
    void setAverageRatio(double v) { aratio_ = v; }
    void setMaximumRatio(double v) { mratio_ = v; }
    void setLocalRatio(double v) { lratio_ = v; }
    void setConvergence(double v) { convergence_ = v; }
    void setBracketLimit(double v) { bracketLimit_ = v; }
    void setCharacteristicStepLimit(uint32_t v) { characteristicStepLimit_ = v; }

    bool active() const { return active_; }
    double resolution() const { return resolution_; }
    double ratio() const { return ratio_; }
    const QString& initFilename() const { return initFilename_; }
    const QString& stableFilename() const { return stableFilename_; }
    const QString& unstableFilename() const { return unstableFilename_; }

private:
    class Active {
    public:
        explicit Active(FactorOfSafety* f) : f_(f) { f_->active_ = true; }
        ~Active() { f_->active_ = false; }
        Active(const Active&) = delete;
        Active& operator=(const Active&) = delete;

    private:
        FactorOfSafety* f_;
    };

    void search(InputStack& stack, Terminal& term, const SolveTargetList& targets);
    void findFilenames();
    void checkProcesses() const;
    void setupSolveLimits(SolveTargetList& list);
    void outputStartingInformation(Terminal& term) const;
    void determineCharacteristicSteps(InputStack& stack, const SolveTargetList& list,
                                      Terminal& term);
    void determineBracket(InputStack& stack, const SolveTargetList& list, Terminal& term);
    bool checkBracket(InputStack& stack, const SolveTargetList& list, Terminal& term);
    bool findIfStable(InputStack& stack, const SolveTargetList& list);
    void outputResult(Terminal& term);
    void restoreInitialState(Terminal& term, double tol);
    void updateFOSData();
    void updateGlobalFactorOfSafety(double tol) const;
    void saveModel(Terminal& term, const QString& file) const;
    void scale() const;
    uint64_t totalCycles() const;

    std::pair<double, double> bracket_{0.0, 0.0};
    QString filenamePrefix_;
    uint32_t characteristicSteps_ = 0;
    double perturbationFactor_ = 2.0;
    double resolution_ = 0.0;
    bool active_ = false;
    double fos_ = 0.0;
    bool associated_ = false;
    uint32_t stages_ = 0;
    double ratio_ = 0.0;
    double aratio_ = 0.0;
    double mratio_ = 0.0;
    double lratio_ = 0.0;
    double convergence_ = 0.0;
    double bracketLimit_ = std::numeric_limits<double>::max();
    uint64_t totalCyclesAtStart_ = 0;
    Operation operation_ = ResponseOperation;
    uint32_t characteristicStepLimit_ = 50000;
    FOSTypeMap modelData_;
    FOSValues modelValues_;
    FOSTypeMap controlData_;
    FOSValues controlValues_;
    QString initFilename_;
    QString stableFilename_;
    QString unstableFilename_;
    QDateTime start_;
    mutable NoticeCode notice_{"Factor Of Safety", "module"};
    const SolveTargetList* targets_ = nullptr; // the targets of the running search
};

} // namespace kelvorxd
