// StateInfoOutput: a state report for the program: entry path to its list of texts (value,
// description, actions), keys compared without regard to case.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor {

// Orders keys by QString::compare without regard to case; keys that differ only in case are
// the same key.
struct QStringCILess2 {
    bool operator()(const QString& a, const QString& b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};

// A case-insensitive map from QString to QStringList.
class StateInfoOutput {
public:
    QStringList& operator[](const QString& key) { return map_[Key{key}]; }
    QStringList value(const QString& key) const { return map_.value(Key{key}); }
    bool contains(const QString& key) const { return map_.contains(Key{key}); }
    int size() const { return int(map_.size()); }
    bool isEmpty() const { return map_.isEmpty(); }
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
