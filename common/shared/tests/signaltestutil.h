// Helpers of the signal tests: a receiver that records calls, a function object that counts
// its live copies, and read access to a receiver's list.
#pragma once

#include "shared/src/signal.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace shared {

struct ConnectorBaseInspector {
    static std::size_t count(const ConnectorBase& r)
    {
        auto& c = const_cast<ConnectorBase&>(r);
        c.lock_.lock();
        std::size_t n = c.connections_.size();
        c.lock_.unlock();
        return n;
    }
    static std::vector<CallableBase*> callables(const ConnectorBase& r)
    {
        auto& c = const_cast<ConnectorBase&>(r);
        std::vector<CallableBase*> out;
        c.lock_.lock();
        for (const auto& pair : c.connections_)
            out.push_back(pair.second);
        c.lock_.unlock();
        return out;
    }
};

} // namespace shared

namespace signaltest {

inline std::size_t receiverCount(const shared::ConnectorBase& r)
{
    return shared::ConnectorBaseInspector::count(r);
}

inline std::vector<shared::CallableBase*> receiverCallables(const shared::ConnectorBase& r)
{
    return shared::ConnectorBaseInspector::callables(r);
}

// Counts the live copies of the function objects made from it.
struct Counted {
    static inline std::atomic<int> live{0};
    Counted() { ++live; }
    Counted(const Counted&) { ++live; }
    Counted(Counted&&) noexcept { ++live; }
    ~Counted() { --live; }
};

class Recorder : public shared::Connector {
public:
    void onInt(int v) { log.push_back("int " + std::to_string(v)); }
    void onFirst(int v) { log.push_back("first " + std::to_string(v)); }
    void onNothing() { log.push_back("nothing"); }
    void onPair(int a, const std::string& b) { log.push_back(std::to_string(a) + " " + b); }
    virtual void onVirtual(int v) { log.push_back("base " + std::to_string(v)); }
    virtual ~Recorder() = default;

    std::vector<std::string> log;
};

} // namespace signaltest
