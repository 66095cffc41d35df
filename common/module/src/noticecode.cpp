#include "module/src/noticecode.h"

#include "module/src/noticemanager.h"

#include <QtCore/QString>

namespace kelvorxd {

uint32_t NoticeCode::get()
{
    const uint32_t cached = code_.load(std::memory_order_acquire);
    if (cached)
        return cached;
    NoticeManager* manager = NoticeManager::global_;
    if (!manager)
        return 0;
    QString name = QString::fromUtf8(name_ ? name_ : "");
    if (mod_)
        name += QString::fromUtf8(mod_);
    // The manager gives one code per name, so two threads racing here store the same code.
    const uint32_t code = manager->reserve(name);
    code_.store(code, std::memory_order_release);
    return code;
}

void NoticeCode::tag()
{
    const uint32_t code = get();
    if (NoticeManager* manager = NoticeManager::global_; manager && code)
        manager->tag(code, true);
}

} // namespace kelvorxd
