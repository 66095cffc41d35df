// StateInfoOutput: a state report for the program: entry path to its list of texts (value,
// description, actions), keys compared without regard to case.
#pragma once

#include "shared/src/qstringciless.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor {

// A case-insensitive map from QString to QStringList.
class StateInfoOutput {
public:
    QStringList& operator[](const QString& key) { return map_[Key{key}]; }
    QStringList value(const QString& key) const { return map_.value(Key{key}); }
    bool contains(const QString& key) const { return map_.contains(Key{key}); }
    int size() const { return int(map_.size()); }
    bool isEmpty() const { return map_.isEmpty(); }
    // Calls f(key, list) for every entry in key order.
    template <typename F>
    void forEach(F&& f) const
    {
        for (auto it = map_.cbegin(); it != map_.cend(); ++it)
            f(it.key().text, it.value());
    }
    void clear() { map_.clear(); }
    // Erases the key's entry; false when there was none.
    bool remove(const QString& key) { return map_.remove(Key{key}) > 0; }
    QStringList keys() const
    {
        QStringList out;
        for (auto it = map_.cbegin(); it != map_.cend(); ++it)
            out << it.key().text;
        return out;
    }

private:
    struct Key {
        QString text;
        bool operator<(const Key& other) const { return QStringCILess2()(text, other.text); }
    };
    QMap<Key, QStringList> map_;
};

} // namespace kelvor
