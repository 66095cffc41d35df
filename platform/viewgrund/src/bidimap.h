// BiDiMap: two ordered maps kept in step, from A to B (toT2_) and from B to A (toT1_). insert
// overwrites both directions but leaves an earlier partner's reverse entry in place, so a
// value inserted twice with different partners is still found from the old partner.
#pragma once

#include <map>

namespace kelvor {

template <class A, class B> class BiDiMap {
public:
    void insert(const A& a, const B& b)
    {
        toT2_[a] = b;
        toT1_[b] = a;
    }
    // The partner of a (of b); a default value when there is none (and the entry is made).
    B& operator[](const A& a) { return toT2_[a]; }
    A& operator[](const B& b) { return toT1_[b]; }
    void clear()
    {
        toT2_.clear();
        toT1_.clear();
    }

    std::map<A, B> toT2_;
    std::map<B, A> toT1_;
};

} // namespace kelvor
