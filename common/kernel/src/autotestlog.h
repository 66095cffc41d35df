// The log files of the automatic-test mode: the command loop writes every line it reads to the
// command log and every error it reports to the error log. Each log is opened on first use, in
// the application folder, as base + ".txt", else the first of base + "1.txt" ... base +
// "999.txt" that opens, in append mode, and stays open until closed. When none opens
// the text is not logged and the caller goes on; the failure is remembered, so later texts of
// that log are dropped at once instead of trying the 1000 names again.
#pragma once

#include <QtCore/QString>

class QFile;

namespace kelvorxd::autotestlog {

enum class Log { Command, Error };

// "testCommandLog" and "testCommandError".
QString baseName(Log log);

// Appends the text and a line end to the log, opening it first when needed; false when it
// could not be opened.
bool append(Log log, const QString& text);

// Closes the log, so that the next append opens it afresh (a run that removes the files logs
// into new ones); a log that could not be opened may be tried again.
void close(Log log);

// The file the log writes to; empty while it is not open.
QString fileName(Log log);

// Opens `file` on the first of the log's names in `folder` that opens as text for appending;
// false when none of the 1000 does.
bool openFirst(QFile& file, const QString& folder, const QString& base);

} // namespace kelvorxd::autotestlog
