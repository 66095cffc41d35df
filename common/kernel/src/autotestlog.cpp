// The log files of the automatic-test mode.
#include "kernel/src/autotestlog.h"

#include "system/include/system.h"

#include <QtCore/QFile>

namespace kelvorxd::autotestlog {

namespace {

// Kept for the life of the process (the loop's thread is the only writer).
QFile& logFile(Log log)
{
    static QFile* files[2] = {new QFile, new QFile};
    return *files[log == Log::Command ? 0 : 1];
}

// Whether opening the log failed (then later texts are dropped at once).
bool& failedOnce(Log log)
{
    static bool failed[2] = {false, false};
    return failed[log == Log::Command ? 0 : 1];
}

} // namespace

QString baseName(Log log)
{
    return log == Log::Command ? QStringLiteral("testCommandLog")
                               : QStringLiteral("testCommandError");
}

bool openFirst(QFile& file, const QString& folder, const QString& base)
{
    const QString stem = folder + QLatin1Char('/') + base;
    for (int i = 0; i < 1000; ++i) {
        file.setFileName(i == 0 ? stem + QStringLiteral(".txt")
                                : stem + QString::number(i) + QStringLiteral(".txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return true;
    }
    file.setFileName(QString());
    return false;
}

bool append(Log log, const QString& text)
{
    QFile& file = logFile(log);
    if (!file.isOpen()) {
        bool& known = failedOnce(log);
        if (known)
            return false;
        if (!openFirst(file, kelvor::system::getApplicationDir(), baseName(log))) {
            known = true;
            return false;
        }
    }
    file.write((text + QLatin1Char('\n')).toUtf8());
    file.flush();
    return true;
}

void close(Log log)
{
    logFile(log).close();
    failedOnce(log) = false;
}

QString fileName(Log log)
{
    const QFile& file = logFile(log);
    return file.isOpen() ? file.fileName() : QString();
}

} // namespace kelvorxd::autotestlog
