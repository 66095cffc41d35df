// Progress: a progress display on the terminal that lives as long as the operation it reports
// (-1 opens it with its title, each new value 0..100 is shown once, 101 closes it), and carries
// the operation's interrupt check. WaitNotice: a "please wait" notice for the life of a scope.
#pragma once

#include "module/src/terminal.h"

#include "utility/src/poll.h"

#include <QtCore/QString>

#include <algorithm>

namespace kelvorxd {

class Progress : public shared::Connector {
public:
    // Shows nothing at all (not even the closing 101) unless `active` and the echo switch are
    // on. With `pollAtEnd` the interrupt check is made once at the end instead of during it.
    Progress(Terminal& term, const QString& message, bool active = true, bool pollAtEnd = false)
        : pterm_(&term), poll_(true), active_(active && Terminal::echoOn()), pollAtEnd_(pollAtEnd)
    {
        if (active_)
            pterm_->progress(-1, message);
    }
    // Closes the display; with pollAtEnd (and no finish() before) makes the final interrupt
    // check without throwing: what it finds stays pending with the kernel input, so the next
    // check of the running command raises it. Call finish() to have it raised here.
    ~Progress()
    {
        try {
            if (active_)
                pterm_->progress(101, QString());
        } catch (...) {
        }
        if (pollAtEnd_ && !finished_)
            poll_(true);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A value different from the last one reported is shown (clamped to 0..100; the last value
    // kept is the one given). Otherwise, or while inactive, the interrupt check runs (unless
    // pollAtEnd), which may throw the interrupt or quit exception.
    void setProgress(int progress)
    {
        if (progress != last_ && active_) {
            pterm_->progress(std::clamp(progress, 0, 100), QString());
            last_ = progress;
            return;
        }
        if (!pollAtEnd_)
            poll_();
    }
    // The end of a report made with pollAtEnd: the final interrupt check, which may throw.
    void finish()
    {
        if (pollAtEnd_ && !finished_) {
            finished_ = true;
            poll_();
        }
    }

    int last() const { return last_; }
    bool active() const { return active_; }

private:
    Terminal* pterm_;
    int last_ = -1;
    kelvor::Poll poll_;
    bool active_;
    bool pollAtEnd_;
    bool finished_ = false;
};

class WaitNotice {
public:
    WaitNotice(Terminal& term, const QString& message) : term_(term)
    {
        term_.waitNotice(true, message);
    }
    ~WaitNotice()
    {
        try {
            term_.waitNotice(false, QString());
        } catch (...) {
        }
    }
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

private:
    Terminal& term_;
};

} // namespace kelvorxd
