// Persistent commands: the loaded plug-ins and the command objects' kept settings, replayed as
// command lines at start-up and after a new model.
#include "kernel/src/kernel.h"

#include "base/src/build.h"
#include "shared/src/pluginlistbase.h"
#include "system/include/system.h"
#include "module/src/commandlist.h"
#include "module/src/parse.h"

#include <QtCore/QDir>

namespace kelvorxd {

namespace {

// The "program load" line of one plug-in file. The path stands between double quotes; a path
// that holds a double quote is quoted so that the parser still reads it back unchanged.
kelvor::InputLine loadLine(const QString& kind, const QString& path)
{
    kelvor::InputLine line(QString(build("program load {} {}", kind, Kernel::quotedPath(path))),
                           QString(), 1, false, false);
    line.newAllowed_ = true;
    line.safeInterruptAllowed_ = true;
    return line;
}

} // namespace

QString Kernel::loadKind(const IString& prefix)
{
    QString kind(prefix);
    const QLatin1String dimension(KELVOR_DIM == 3 ? "3d" : "2d");
    if (kind.endsWith(dimension, Qt::CaseInsensitive))
        kind.chop(2);
    return kind;
}

QString Kernel::quotedPath(const QString& path)
{
    if (path.contains(QLatin1Char('"')))
        return QString(Parse::convertToDelimited(IString(path)));
    return QLatin1Char('"') + path + QLatin1Char('"');
}

QList<kelvor::InputLine> Kernel::persistantCommand() const
{
    const CommandList* commands = CommandList::global_;
    return commands ? commands->persistantCommand() : QList<kelvor::InputLine>();
}

void Kernel::processPersistantCommands()
{
    if (isPlayback())
        return;
    QList<kelvor::InputLine> lines;
    const QDir application(kelvor::system::getApplicationDir());
    for (const bool ui : {false, true}) {
        for (kelvor::PluginListBase* list : kelvor::PluginListBase::getPlugins(ui, false)) {
            const QString kind = loadKind(list->prefix());
            for (const QString& name : list->allNames(true)) {
                const QString file = list->file(name);
                const QString relative =
                    file.isEmpty() ? QString() : application.relativeFilePath(file);
                if (!relative.isEmpty())
                    lines << loadLine(kind, relative);
            }
        }
    }
    lines << persistantCommand();
    if (lines.isEmpty())
        return;
    for (int i = 0; i < lines.size(); ++i) {
        lines[i].source_ = QStringLiteral("Persistent Commands");
        lines[i].line_ = uint32_t(i + 1);
        lines[i].undoStart_ = false;
    }
    // They belong in the input record (as lines of no command of their own), also when a
    // new model runs them in a nested loop: a playback of the record replays them there.
    recordNested_ = true;
    struct EndRecording {
        bool& nested;
        ~EndRecording() { nested = false; }
    } endRecording{recordNested_};
    processCommands(lines, QString(), true);
    clearModelChanged();
}

// Plug-ins need the model configured for them, which the module layer's globals record; an
// engine without them is never configured.
QString Kernel::checkIntrinsicPlugin() const
{
    return QStringLiteral("Must be configured for C++ plugins.  See the MODEL CONFIGURE PLUGINS "
                          "command.");
}

} // namespace kelvorxd
