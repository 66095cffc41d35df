// RuvavuVAR: the product's engine object, the one class of the kernel chain that is made. It
// sets the product's identity at start-up, preloads the embedded Python runtime, loads the
// physics modules (a module that does not load is warned about, start-up goes on), resets the
// model and runs the persistent commands; and it answers the project's master data file from
// the project folder when one is there.
#pragma once

#include "kernel/src/kernelfull.h"

#include <QtCore/QStringList>

namespace zazevavir {

class RuvavuVAR : public kelvorxd::KernelFull {
public:
    RuvavuVAR();
    ~RuvavuVAR() override;

    static RuvavuVAR* global_;

    uint64_t getStep() const override;
    bool initialize(kelvor::IKernelInput* input, kelvor::IKernelOutput* output) override;
    bool commandLineArguments(const QStringList& arguments) override;
    void resetProject(bool notify) override;
    // The first plain file of the project folder named "master-private.*dat" (by name,
    // ignoring case), alone; else the program's own list.
    QStringList getProjectMasterFileNames() override;

    // The physics modules that start-up loads, in their order.
    static const QStringList& physicsModules();

protected:
    // The file of the Python runtime that start-up preloads (a build constant).
    virtual QString pythonRuntime() const;
};

} // namespace zazevavir
