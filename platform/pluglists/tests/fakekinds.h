// Test kinds of history and trace: a history whose value counts its samples (keyword
// "counter", arguments "up" or "down" handled by two prototypes of one keyword), and a trace
// that walks along x. The counter may refer to another history, which a restore remaps.
#pragma once

#include "pluglists/include/history.h"
#include "pluglists/include/particletrace.h"

#include "module/src/parse.h"
#include "utility/src/ctptr.h"

#include "shared/src/archive.h"

#include <QtCore/QString>

#include <stdexcept>

namespace listtest {

using kelvorxd::History;
using kelvorxd::ParticleTrace;
using kelvorxd::Parse;

// The value is a running sum of the step, so each sample shows how often the history was asked: a
// step of -1 gives -1, -2, -3. Reading the value therefore changes the object, despite the const
// signature.
class CounterHistory : public History {
public:
    static constexpr TType type_ = 900001;

    CounterHistory(const QString& name, int stepSize) : History(name), step_(stepSize) {}
    TType getType() const override { return type_; }
    // A clone takes the step but starts counting from 0, without the failure point or the
    // reference.
    History* clone(const QString& name) const override { return new CounterHistory(name, step_); }
    double getCurrentValue() const override
    {
        // The test runs before the count moves, so a failed call changes nothing and the next one
        // fails again. With step 1 and a failure point of 3, the samples are 1, 2 and then an
        // exception each time. Zero switches this off.
        if (failAt_ && count_ + step_ == failAt_)
            throw std::runtime_error("counter failed");
        count_ += step_;
        return count_;
    }
    QString getKeyword() const override { return QStringLiteral("counter"); }
    // Null means that the word is not for this prototype, which leaves it to the other one.
    History* parseRest(Parse& parse) const override
    {
        // The "up" prototype takes "up", the "down" one "down".
        if (parse.isKeyword(step_ > 0 ? "up" : "down") != kelvor::IParse::rcOK)
            return nullptr;
        return new CounterHistory(QString(), step_);
    }
    QString generateLabel() const override
    {
        return step_ > 0 ? QStringLiteral("Counting up") : QStringLiteral("Counting down");
    }

    // A counter that goes down needs a negative value here, such as -2.
    void failWhenReaching(int value) { failAt_ = value; }
    void refer(const History* other) { other_ = other; }
    const History* other() const { return other_; }
    int stepSize() const { return step_; }

    void save(kelvor::Archive2& a) const override
    {
        History::save(a);
        // The count is not saved, so a restored counter begins again from 0.
        a.save("Step", step_);
        kelvor::IThing::Handle h;
        if (other_)
            h = other_->getRemapHandle(a.thread());
        a.save("Other", h.val_);
    }
    bool restore(kelvor::Archive2& a, std::uint64_t label) override
    {
        if (History::restore(a, label))
            return true;
        if (label == kelvor::Label("Step").encode_)
            return a.restore(step_);
        if (label == kelvor::Label("Other").encode_) {
            // The history referred to may not have been read yet, so just its handle is kept until
            // remap().
            std::uint64_t h = 0;
            a.restore(h);
            other_.setHandle(kelvor::IThing::Handle(h));
            return true;
        }
        return false;
    }
    void remap(kelvor::Archive2& a) override
    {
        History::remap(a);
        // Replaces the handle left by restore() with a pointer to the restored history.
        other_ = kelvor::Thing::remapHandle<History>(a, other_.getHandle());
    }

private:
    int step_;
    int failAt_ = 0;
    mutable int count_ = 0;
    kelvor::CTPtr<History> other_;
};

class WalkingTrace : public ParticleTrace {
public:
    static constexpr TType type_ = 900002;

    explicit WalkingTrace(const QString& name = QString()) : ParticleTrace(name) {}
    TType getType() const override { return type_; }
    ParticleTrace* clone(const QString& name) const override { return new WalkingTrace(name); }
    DVect getPosition() const override
    {
        // Every call moves one unit along x, so the sample number can be read from the position:
        // 1, 2, 3.
        ++count_;
        DVect p;
        p.rx() = count_;
        return p;
    }
    // Constant and unrelated to the movement, so the largest speed is known to be 2 after any
    // number of samples.
    DVect getVelocity() const override
    {
        DVect v;
        v.ry() = 2.0;
        return v;
    }
    ParticleTrace* parse(Parse& parse, const QString& name) const override
    {
        if (parse.isKeyword("walk") != kelvor::IParse::rcOK)
            return nullptr;
        return new WalkingTrace(name);
    }
    QString generateLabel() const override { return QStringLiteral("Walker"); }

private:
    mutable int count_ = 0;
};

} // namespace listtest
