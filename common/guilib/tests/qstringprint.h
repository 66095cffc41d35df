// Readable test failures for Qt strings: gtest prints a QString as its text.
#pragma once

#include <QtCore/QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
