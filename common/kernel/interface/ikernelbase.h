// IKernelBase: the kernel's block of notification signals about the model and its files.
#pragma once

#include "shared/src/signal.h"

#include <QtCore/QString>

namespace kelvor {

class IKernelBase {
public:
    shared::Signal<const QString&> saveModelStateSignal;
    shared::Signal<bool> modelChangedNotice;
    shared::Signal<bool> projectChangedNotice;
    shared::Signal<const QString&, const QString&> startProcessingFile;
    shared::Signal<const QString&, const QString&> stopProcessingFile;
    shared::Signal<const QString&> saveModelState;
    shared::Signal<bool> cyclingChangeNotice;
};

} // namespace kelvor
