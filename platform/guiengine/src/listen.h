// Listen: the notice listener. Receivers register a notice code with a slot name; whenever the
// engine's notice manager sends a set of codes holding that code, the slot is called (without
// arguments) on the receiver. It also passes on the whole set (`notification`) and the
// cycle-completed notice with the step number (`cycleCompleted`).
#pragma once

#include "kernel/interface/inoticemanager.h"
#include "shared/src/signal.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <vector>

namespace kelvorxd {

class Listen : public QObject, public shared::Connector {
    Q_OBJECT
public:
    explicit Listen(QObject* parent = nullptr);
    ~Listen() override;

    static Listen* global_;

    // Subscribes to the engine's notices; null unsubscribes.
    void attach(kelvor::INoticeManager* notices);
    // Calls receiver's slot `slot` (a bare name, or Qt's SLOT() form) on every notice `code`.
    void registerNotice(uint32_t code, QObject* receiver, const char* slot);
    void unregister(QObject* receiver);

    shared::Signal<const kelvor::NoticeSet&> notification;
    shared::Signal<uint64_t> cycleCompleted;

private:
    void onNotification(const kelvor::NoticeSet& codes);
    void onCycleCompleted(uint64_t step);

    struct Entry {
        uint32_t code;
        QPointer<QObject> receiver;
        QByteArray slot;
    };
    std::vector<Entry> entries_;
    kelvor::INoticeManager* notices_ = nullptr;
};

} // namespace kelvorxd
