// The notice manager: reserved codes, the pending set, and its sending.
#include "module/src/noticemanager.h"

#include <algorithm>
#include <utility>

namespace kelvorxd {

NoticeManager* NoticeManager::global_ = nullptr;

NoticeManager::NoticeManager()
{
    command_ = reserve(QStringLiteral("command"));
    taviSymbol_ = reserve(QStringLiteral("tavi symbol"));
    global_ = this;
}

NoticeManager::~NoticeManager()
{
    if (global_ == this)
        global_ = nullptr;
}

uint32_t NoticeManager::reserve(const QString& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = codes_.constFind(name);
    if (it != codes_.constEnd())
        return it.value();
    names_.append(name);
    pending_.push_back(0);
    const auto code = uint32_t(names_.size());
    codes_.insert(name, code);
    return code;
}

QString NoticeManager::noticeName(uint32_t code) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return code >= 1 && code <= uint32_t(names_.size()) ? names_[int(code - 1)] : QString();
}

void NoticeManager::tag(uint32_t code, bool now)
{
    // Tagged and sent at once while nothing is pending and nobody listens: the send drops the
    // code again, so nothing changes (every command line does this with the command notice).
    if (now && pendingCount_.load(std::memory_order_acquire) == 0 && !notification.anyConnected())
        return;
    kelvor::NoticeSet sent;
    {
        // Tagged and, when due now, sent under one lock: the command loop does both per line.
        std::lock_guard<std::mutex> lock(mutex_);
        if (code < 1 || code > uint32_t(names_.size()))
            return;
        if (!std::exchange(pending_[code - 1], uint8_t(1)))
            ++pendingCount_;
        if (!now)
            return;
        sent = takePending();
    }
    if (!sent.empty())
        notification(sent);
}

void NoticeManager::tagAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::fill(pending_.begin(), pending_.end(), uint8_t(1));
    pendingCount_.store(pending_.size());
}

void NoticeManager::notify()
{
    kelvor::NoticeSet sent;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sent = takePending();
    }
    if (!sent.empty())
        notification(sent);
}

kelvor::NoticeSet NoticeManager::takePending()
{
    kelvor::NoticeSet sent;
    if (pendingCount_ == 0)
        return sent;
    // Sent to nobody, the codes are dropped all the same.
    if (notification.anyConnected())
        sent = pendingSet();
    clearPending();
    return sent;
}

kelvor::NoticeSet NoticeManager::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingSet();
}

kelvor::NoticeSet NoticeManager::pendingSet() const
{
    kelvor::NoticeSet codes;
    if (pendingCount_ == 0)
        return codes;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i])
            codes.insert(codes.end(), uint32_t(i + 1));
    }
    return codes;
}

void NoticeManager::clearPending()
{
    std::fill(pending_.begin(), pending_.end(), uint8_t(0));
    pendingCount_.store(0);
}

void NoticeManager::tagLastInputForSmartUndo(const QString& undo, uint32_t count,
                                             const QString& redo)
{
    std::lock_guard<std::mutex> lock(mutex_);
    smartUndo_ = SmartUndo{undo, count, redo};
}

NoticeManager::SmartUndo NoticeManager::lastSmartUndo() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return smartUndo_;
}

} // namespace kelvorxd
