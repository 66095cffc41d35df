// Test helpers for archive records: the labels an object writes at its own level of a Text
// archive, and a record of hand-written labels to restore an object from.
#pragma once

#include "shared/src/archive.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <functional>

namespace guitest {

// The labels of the items directly inside the object "Object" of a Text archive (saveToBuffer),
// in their order.
inline QStringList topLabels(const QByteArray& text)
{
    QStringList out;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("  ") || line.startsWith("   "))
            continue;
        const QByteArray word = line.mid(2).split(' ').value(0);
        if (word != "}" && word != "!")
            out << QString::fromUtf8(word);
    }
    return out;
}

// An object whose record is what write puts in.
struct Record {
    std::function<void(kelvor::Archive2&)> write;
    void save(kelvor::Archive2& a) const { write(a); }
};

} // namespace guitest
