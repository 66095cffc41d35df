// NoticeManager: the engine's change notices. Codes are reserved by name (NoticeCode asks once
// and caches the code); tagging marks a notice as changed, and notify() sends the set of codes
// tagged since the last send through `notification`. Tagging may happen on any thread; sending
// runs on the caller's.
#pragma once

#include "kernel/interface/inoticemanager.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kelvorxd {

class NoticeManager : public kelvor::INoticeManager {
public:
    // Becomes global_ while it lives; reserves the command and script-symbol notices.
    NoticeManager();
    virtual ~NoticeManager();
    NoticeManager(const NoticeManager&) = delete;
    NoticeManager& operator=(const NoticeManager&) = delete;

    static NoticeManager* global_;

    uint32_t reserve(const QString& name) override;
    QString noticeName(uint32_t code) const override;
    // A code that was never reserved is ignored.
    void tag(uint32_t code, bool now) override;
    void tagAll() override;
    void notify() override;
    uint32_t getCommandNotice() const override { return command_; }
    uint32_t getTAVISymbolNotice() const override { return taviSymbol_; }

    // The codes tagged and not yet sent.
    kelvor::NoticeSet pending() const;

    // The last input line undoes as the command `undo` for up to `count` steps and is redone
    // by `redo` (the hide and select commands tag it so). The last tag is kept.
    struct SmartUndo {
        QString undo_;
        uint32_t count_ = 0;
        QString redo_;
    };
    void tagLastInputForSmartUndo(const QString& undo, uint32_t count, const QString& redo);
    SmartUndo lastSmartUndo() const;

private:
    mutable std::mutex mutex_;
    QHash<QString, uint32_t> codes_;
    QStringList names_; // names_[code - 1]
    // pending_[code - 1]: tagged since the last send (a flag per code: every command line tags
    // and sends, and a set would allocate for it).
    std::vector<uint8_t> pending_;
    // Changed under mutex_; read without it by a send that may have nothing to do.
    std::atomic<size_t> pendingCount_{0};
    kelvor::NoticeSet pendingSet() const; // under mutex_
    void clearPending();                  // under mutex_
    // The pending codes to send (none when nobody listens), cleared; under mutex_.
    kelvor::NoticeSet takePending();
    SmartUndo smartUndo_;
    uint32_t command_ = 0;
    uint32_t taviSymbol_ = 0;
};

} // namespace kelvorxd
