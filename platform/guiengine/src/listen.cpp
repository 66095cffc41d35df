// The notice listener.
#include "guiengine/src/listen.h"

#include <QtCore/QMetaObject>

namespace kelvorxd {

// Turns the engine's notices into slot calls and forwarded signals. Registrations are kept as
// code, receiver and bare slot name, independent of the attached notice manager, so they survive a
// new attach. For each set of codes the matching slots run first, then the whole set is passed on.
Listen* Listen::global_ = nullptr;

Listen::Listen(QObject* parent) : QObject(parent)
{
    global_ = this;
}

Listen::~Listen()
{
    attach(nullptr);
    if (global_ == this)
        global_ = nullptr;
}

void Listen::attach(kelvor::INoticeManager* notices)
{
    if (notices_) {
        notices_->notification.disconnect(this);
        notices_->cycleCompleted.disconnect(this);
    }
    notices_ = notices;
    if (notices_) {
        notices_->notification.connect(this, &Listen::onNotification);
        notices_->cycleCompleted.connect(this, &Listen::onCycleCompleted);
    }
}

void Listen::registerNotice(uint32_t code, QObject* receiver, const char* slot)
{
    // SLOT(onNotice()) arrives as "1onNotice()"; dropping the digit and cutting at the parenthesis
    // leaves "onNotice". A null slot becomes an empty name and is ignored below.
    QByteArray name(slot ? slot : "");
    if (!name.isEmpty() && name[0] >= '0' && name[0] <= '9')
        name.remove(0, 1);
    if (const int paren = name.indexOf('('); paren >= 0)
        name.truncate(paren);
    if (!receiver || name.isEmpty())
        return;
    // Registering the same triple twice still gives one call per set.
    for (const Entry& e : entries_) {
        if (e.code == code && e.receiver == receiver && e.slot == name)
            return;
    }
    entries_.push_back({code, receiver, name});
}

void Listen::unregister(QObject* receiver)
{
    std::erase_if(entries_, [receiver](const Entry& e) { return e.receiver == receiver; });
}

void Listen::onNotification(const kelvor::NoticeSet& codes)
{
    std::erase_if(entries_, [](const Entry& e) { return e.receiver.isNull(); });
    // A copy: a slot may register or unregister.
    const std::vector<Entry> entries = entries_;
    for (const Entry& e : entries) {
        // An earlier slot in this round may have deleted the receiver, so the pointer is tested
        // again. One unregistered during the round is still called from the copy.
        if (e.receiver && codes.count(e.code))
            QMetaObject::invokeMethod(e.receiver, e.slot.constData(), Qt::DirectConnection);
    }
    notification(codes);
}

void Listen::onCycleCompleted(uint64_t step)
{
    cycleCompleted(step);
}

} // namespace kelvorxd
