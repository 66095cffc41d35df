// INoticeManager: change notices by code. A part of the engine reserves a code for a notice
// name once; when its data changes it tags the code; notify() sends the set of codes tagged
// since the last send to the views through `notification`.
#pragma once

#include "shared/src/signal.h"

#include <QtCore/QString>

#include <cstdint>
#include <set>

namespace kelvor {

// The codes of one notification, in ascending order.
using NoticeSet = std::set<uint32_t>;

class INoticeManager {
public:
    // The code of a notice name: the same name always gives the same code; codes start at 1.
    virtual uint32_t reserve(const QString& name) = 0;
    // The name of a code; empty for a code not reserved.
    virtual QString noticeName(uint32_t code) const = 0;
    // Marks the notice as changed; with `now` the pending set is sent at once.
    virtual void tag(uint32_t code, bool now) = 0;
    // Marks every reserved notice as changed.
    virtual void tagAll() = 0;
    // Sends the pending set (nothing when it is empty) and empties it.
    virtual void notify() = 0;
    // A command ran.
    virtual uint32_t getCommandNotice() const = 0;
    // A script symbol changed.
    virtual uint32_t getTAVISymbolNotice() const = 0;

    shared::Signal<const NoticeSet&> notification;
    shared::Signal<uint64_t> cycleCompleted;

protected:
    ~INoticeManager() = default;
};

} // namespace kelvor
