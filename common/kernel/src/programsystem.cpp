// The program command's reach outside the engine: copying and deleting files, running an
// outside program (or the running program again) with a time limit, and the remote mode that
// sends the kernel's input to a command interpreter.
#include "kernel/src/kernel.h"

#include "base/src/baseexception.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"
#include "system/include/system.h"
#include "utility/src/poll.h"
#include "utility/src/textstream.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <limits>

namespace kelvorxd {

namespace {

// Whether the word at the position is `word` typed in full (case ignored, not quoted); taken
// when it is.
bool programSystemFullWord(Parse& parse, const char* word)
{
    if (!parse.isToken())
        return false;
    if (QString(parse.getToken()).compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
        return false;
    parse.increment();
    return true;
}

void programSystemDeleteOne(Parse& parse, const QString& name)
{
    if (QFile::remove(name))
        parse.information("The file %1 has been deleted.", name);
    else
        parse.warning(5, "The file delete operation was unsuccessful.");
}

} // namespace

void Kernel::systemCommand(Parse& parse)
{
    uint32_t which = 0;
    if (parse.isKeyword("copy,delete", &which) == kelvor::IParse::rcOK) {
        if (which == 1) {
            const QString source = parse.toFilename("");
            const QString destination = parse.toFilename("");
            if (QFile::copy(source, destination))
                parse.information("The file %1 has been copied to %2.", source, destination);
            else
                parse.warning(5, "The file copy operation was unsuccessful.");
            return;
        }
        const QString name = parse.toFilename("");
        if (!name.contains(QLatin1Char('*'))) {
            programSystemDeleteOne(parse, name);
            return;
        }
        // Every match in the folder and the folders below it, gathered before any goes, in
        // the order of their names; each is named from the folder as it was written.
        const QFileInfo info(name);
        QStringList matches;
        QDirIterator it(info.path(), QStringList(info.fileName()),
                        QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            matches << it.next();
        matches.sort();
        for (const QString& match : matches)
            programSystemDeleteOne(parse, match);
        return;
    }
    // An outside program: its words are the program and its arguments as they stand, never
    // read by a shell.
    const bool clone = programSystemFullWord(parse, "clone");
    uint32_t seconds = 30;
    if (programSystemFullWord(parse, "timeout"))
        seconds = parse.toUInt(nullptr, 1, std::numeric_limits<uint32_t>::max() / 1000);
    if (!parse.isToken())
        parse.checkError(kelvor::IParse::rcMiss);
    QStringList words;
    while (parse.isToken())
        words << parse.toString();
    kelvor::Pagination page(parse, words.front());
    kelvor::Poll poll;
    const auto callback = [&poll] { poll(); };
    shared::Stream& out = parse;
    if (clone)
        kelvor::system::cloneModule(words, out, seconds * 1000, callback);
    else
        kelvor::system::accessOS(words, out, seconds * 1000, callback);
}

void Kernel::remoteCommand(Parse& parse)
{
    auto process = std::make_unique<QProcess>();
    Terminal* term = parse.getTerm();
    QProcess* raw = process.get();
    QObject::connect(
        raw, &QProcess::readyReadStandardOutput, raw,
        [raw, term] {
            while (raw->canReadLine()) {
                QByteArray bytes = raw->readLine();
                const int zero = bytes.indexOf('\0');
                if (zero >= 0)
                    bytes.truncate(zero);
                while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                    bytes.chop(1);
                if (term)
                    term->information("%1", QString::fromLocal8Bit(bytes));
            }
        },
        Qt::DirectConnection);
    const QString program = QStringLiteral("cmd.exe");
    process->start(program, QStringList(), QIODevice::ReadWrite);
    // Remote mode begins only with a running interpreter; otherwise the kernel's input would
    // be sent nowhere from now on.
    if (!process->waitForStarted())
        throw Exception("Unable to start the remote command interpreter %1: %2.", program,
                        process->errorString());
    remoteProcess_ = std::move(process);
    remoteConnection_ = true;
}

} // namespace kelvorxd
