// IMutexLocker: a scope guard for a QMutex that waits a limited time for it and, when the time
// runs out, fails with an error naming the caller's source line and file.
#pragma once

#include "base/src/baseexception.h"

#include <QMutex>

namespace kelvor {

class IMutexLocker {
public:
    // Locks the mutex, waiting as long as it takes. A null mutex is never locked.
    explicit IMutexLocker(QMutex* mutex) : mutex_(mutex)
    {
        if (mutex_ != nullptr) {
            mutex_->lock();
            locked_ = true;
        }
    }
    // Waits at most timeoutMs milliseconds (a negative time: as long as it takes); on time-out
    // throws Exception "Mutex timeout in <line> / <file>." and holds nothing.
    IMutexLocker(QMutex* mutex, int timeoutMs, int line, const char* file) : mutex_(mutex)
    {
        relock(timeoutMs, line, file);
    }
    ~IMutexLocker()
    {
        if (mutex_ != nullptr && locked_)
            mutex_->unlock();
    }
    IMutexLocker(const IMutexLocker&) = delete;
    IMutexLocker& operator=(const IMutexLocker&) = delete;

    QMutex* mutex() const noexcept { return mutex_; }
    void unlock()
    {
        if (mutex_ != nullptr && locked_) {
            mutex_->unlock();
            locked_ = false;
        }
    }
    // Locks the mutex again after unlock(), as the constructor does; nothing when it is held.
    void relock(int timeoutMs, int line, const char* file)
    {
        if (mutex_ == nullptr || locked_)
            return;
        if (!mutex_->tryLock(timeoutMs))
            throw Exception("Mutex timeout in {} / {}.", line, file != nullptr ? file : "");
        locked_ = true;
    }

private:
    QMutex* mutex_;
    bool locked_ = false;
};

} // namespace kelvor
