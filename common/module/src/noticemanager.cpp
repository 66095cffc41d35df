// The notice manager: reserved codes, the pending set, and its sending.
#include "module/src/noticemanager.h"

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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (code < 1 || code > uint32_t(names_.size()))
            return;
        pending_.insert(code);
    }
    if (now)
        notify();
}

void NoticeManager::tagAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint32_t code = 1; code <= uint32_t(names_.size()); ++code)
        pending_.insert(code);
}

void NoticeManager::notify()
{
    kelvor::NoticeSet sent;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sent.swap(pending_);
    }
    if (!sent.empty())
        notification(sent);
}

kelvor::NoticeSet NoticeManager::pending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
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
