// CycleList (CycleList::global_): the cycle sequence, what one step of the solver does. Each
// point is a position (a real; lower runs first, equal positions in the order added) with a
// name and an action. Points of the modules are reserved positions; scripting calls
// (TaviCallList) join the sequence at positions that are not reserved.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace kelvorxd {

class CycleList {
public:
    using Action = std::function<void()>;

    CycleList();
    virtual ~CycleList();
    CycleList(const CycleList&) = delete;
    CycleList& operator=(const CycleList&) = delete;

    static CycleList* global_;
    static CycleList* instance() { return global_; }

    // A point of a module (its position becomes reserved); owner identifies it for removal.
    void addPoint(double position, const QString& name, const void* owner, Action action);
    // A scripting call at a position that is not reserved; returns its key.
    uint64_t addCall(double position, const QString& name, Action action);
    void removeCall(uint64_t key);
    void removeOwner(const void* owner);
    bool isReserved(double position) const;

    // The module points: (position text, name).
    QList<QPair<QString, QString>> cyclePoints() const;
    // Every entry in running order, points and calls: (position, name).
    QList<QPair<double, QString>> cycleEntries() const;
    // Runs every action in order; exceptions pass through.
    void step() const;

private:
    struct Entry {
        QString name;
        const void* owner; // null for a scripting call
        uint64_t key;
        Action action;
    };
    std::multimap<double, Entry> entries_;
    uint64_t nextKey_ = 1;
    // The actions in running order as step runs them, made again only after the sequence
    // changed (version_), so that a step copies nothing.
    uint64_t version_ = 0;
    mutable uint64_t cachedVersion_ = ~uint64_t(0);
    mutable std::vector<Action> cache_;
    mutable bool stepping_ = false;
};

} // namespace kelvorxd
