// Archive traits of containers: lists and sets are arrays of values, maps are arrays of entry
// objects holding "Key" and "Value". Archive2::save and Archive2::restore pick them through
// archive::TraitsFor; an owner of a map may also call a map's traits directly.
#pragma once

#include "shared/src/archive.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <map>
#include <set>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kelvor::archive {

namespace detail {
template <typename T>
using TraitsOf = typename TraitsFor<T>::type;

// How a T appears as one item: its own code for a single value, Array for a container.
template <typename T>
constexpr Archive2::Type itemType()
{
    return TraitsOf<T>::isContainer ? Archive2::Type::Array : TraitsOf<T>::type();
}

inline constexpr Label keyLabel("Key");
inline constexpr Label valueLabel("Value");
} // namespace detail

// A list (std::vector, QList, QVector): an array of its elements in order. Restoring empties
// the list first and appends each element read.
template <typename C>
struct TraitsArray {
    using E = typename C::value_type;
    static constexpr bool isContainer = true;
    static constexpr Archive2::Type type() { return detail::itemType<E>(); }
    // A vector of plain numbers goes through the archive's whole-array calls.
    static constexpr bool wholeArray =
        std::is_same_v<C, std::vector<E>> &&
        (std::is_same_v<E, double> || std::is_same_v<E, int32_t> || std::is_same_v<E, uint32_t> ||
         std::is_same_v<E, int64_t> || std::is_same_v<E, uint64_t>);

    static void save(Archive2& a, const C& c)
    {
        if constexpr (wholeArray) {
            a.saveNumbers(c.data(), uint64_t(c.size()));
            return;
        }
        Archive2::ArraySave array(a, uint64_t(c.size()), type(), Archive2::Auto);
        for (const E& e : c) {
            a.addDivider();
            detail::TraitsOf<E>::save(a, e);
            a.addCount();
        }
    }
    static bool restore(Archive2& a, C& c)
    {
        if constexpr (wholeArray) {
            a.restoreNumbers(c);
            return true;
        }
        c.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            E e{};
            detail::TraitsOf<E>::restore(a, e);
            c.push_back(std::move(e));
        }
        return true;
    }
    static void remap(Archive2&, C&) {}
};

// A set (QSet, std::set): an array of its elements in the set's iteration order; restoring
// empties the set and inserts each element (a repeated one once).
template <typename C>
struct Traits : TraitsArray<C> {
    using E = typename C::value_type;

    static bool restore(Archive2& a, C& c)
    {
        c.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            E e{};
            detail::TraitsOf<E>::restore(a, e);
            c.insert(std::move(e));
        }
        return true;
    }
};

namespace detail {
// A map as an array of entries in ascending key order, each an object block without a label
// holding "Key" and "Value". Reading an entry starts from a value-initialised key and an empty
// value, so a missing label leaves a defined default; other labels in an entry are skipped.
template <typename M, typename K, typename V, typename Put>
struct MapTraits {
    static constexpr bool isContainer = true;
    static constexpr Archive2::Type type() { return Archive2::Type::Object; }

    static void save(Archive2& a, const M& m)
    {
        Archive2::ArraySave array(a, uint64_t(m.size()), Archive2::Type::Object, Archive2::Auto);
        for (auto it = m.begin(); it != m.end(); ++it) {
            Archive2::ObjectSave entry(a, typeid(M));
            a.saveLabel(keyLabel);
            a.addDivider();
            TraitsOf<K>::save(a, Put::key(it));
            a.addCount();
            a.saveLabel(valueLabel);
            a.addDivider();
            TraitsOf<V>::save(a, Put::value(it));
            a.addCount();
        }
    }
    static bool restore(Archive2& a, M& m)
    {
        m.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            Archive2::ObjectRestore entry(a);
            K key{};
            V value{};
            for (;;) {
                const uint64_t label = a.restoreLabel();
                if (label == Archive2::finish_)
                    break;
                if (label == keyLabel.encode_)
                    TraitsOf<K>::restore(a, key);
                else if (label == valueLabel.encode_)
                    TraitsOf<V>::restore(a, value);
                else
                    a.skipValue();
            }
            Put::put(m, std::move(key), std::move(value));
        }
        return true;
    }
    static void remap(Archive2&, M&) {}
};

// std::map keeps the first of two entries with equivalent keys.
struct PutFirst {
    template <typename M, typename K, typename V>
    static void put(M& m, K&& k, V&& v)
    {
        m.emplace(std::move(k), std::move(v));
    }
    template <typename I>
    static const auto& key(const I& it)
    {
        return it->first;
    }
    template <typename I>
    static const auto& value(const I& it)
    {
        return it->second;
    }
};
// QMap keeps the last.
struct PutLast {
    template <typename M, typename K, typename V>
    static void put(M& m, K&& k, V&& v)
    {
        m.insert(std::move(k), std::move(v));
    }
    template <typename I>
    static const auto& key(const I& it)
    {
        return it.key();
    }
    template <typename I>
    static const auto& value(const I& it)
    {
        return it.value();
    }
};
} // namespace detail

template <typename M>
struct TraitsMap
    : detail::MapTraits<M, typename M::key_type, typename M::mapped_type, detail::PutFirst> {
};

template <typename M>
struct TraitsQMap
    : detail::MapTraits<M, typename M::key_type, typename M::mapped_type, detail::PutLast> {
};

template <typename T>
struct TraitsFor<std::vector<T>> {
    using type = TraitsArray<std::vector<T>>;
};
template <typename T>
struct TraitsFor<QList<T>> {
    using type = TraitsArray<QList<T>>;
};
template <>
struct TraitsFor<QStringList> {
    using type = TraitsArray<QStringList>;
};
template <typename T>
struct TraitsFor<QVector<T>> {
    using type = TraitsArray<QVector<T>>;
};
template <typename T>
struct TraitsFor<QSet<T>> {
    using type = Traits<QSet<T>>;
};
template <typename T, typename C>
struct TraitsFor<std::set<T, C>> {
    using type = Traits<std::set<T, C>>;
};
template <typename K, typename V, typename C>
struct TraitsFor<std::map<K, V, C>> {
    using type = TraitsMap<std::map<K, V, C>>;
};
template <typename K, typename V>
struct TraitsFor<QMap<K, V>> {
    using type = TraitsQMap<QMap<K, V>>;
};

} // namespace kelvor::archive
