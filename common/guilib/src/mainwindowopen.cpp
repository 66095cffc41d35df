// KelvorMainWindow's Open/Import dialog: one file dialog over the masks of every registered
// open type (MainWindow::registerOpen); each chosen file goes to the type the chosen filter
// names, or else to the first type whose masks match its name.
#include "guilib/src/kelvormainwindow.h"

#include "guilib/src/kelvorapplication.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace kelvorxd {

namespace {

// The text is both the dialog's filter entry and the key that openFiles compares with the chosen
// filter, so both have to come from here. Name "Data" with masks "*.a *.b" gives "Data (*.a *.b)".
QString openFilterOf(const kelvor::MainWindow::OpenType& type)
{
    return type.name + QStringLiteral(" (") + type.masks + QLatin1Char(')');
}

bool openMasksMatch(const QString& masks, const QString& fileName)
{
    // The wildcard pattern is anchored to the whole name, so "*.dat" matches "x.DAT" but not
    // "x.dat.bak". An empty mask string matches nothing.
    for (const QString& mask : masks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                         QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(fileName).hasMatch())
            return true;
    }
    return false;
}

} // namespace

void KelvorMainWindow::onFileOpenItem()
{
    const QList<OpenType> types = getOpenTypes();
    QStringList masks;
    QStringList filters;
    for (const OpenType& t : types) {
        masks << t.masks;
        filters << openFilterOf(t);
    }
    filters.prepend(QStringLiteral("All known files (") + masks.join(QLatin1Char(' ')) +
                    QLatin1Char(')'));
    filters << QStringLiteral("All files (*)");
    // The combined filter is preselected. Like "All files", it is no single type's filter, so
    // openFiles then decides by file name. A cancelled dialog gives an empty list, for which
    // openFiles does nothing.
    QString selected = filters.first();
    const QStringList paths = kelvor::KelvorFileDialog::getOpenFileNames(
        this, QStringLiteral("Open or import files"), kelvor::getCurrentDirectory(),
        filters.join(QStringLiteral(";;")), &selected);
    openFiles(paths, selected);
}

void KelvorMainWindow::openFiles(const QStringList& paths, const QString& selected)
{
    const QList<OpenType> types = getOpenTypes();
    QStringList refused;
    for (const QString& path : paths) {
        const QString fileName = QFileInfo(path).fileName();
        const OpenType* chosen = nullptr;
        // A type's own filter decides without a look at the file name, so a file with an unusual
        // extension can be forced to that type.
        for (const OpenType& t : types) {
            if (openFilterOf(t) == selected) {
                chosen = &t;
                break;
            }
        }
        // Skipped when the filter has already chosen. Where the masks of several types match, the
        // earliest in the list wins, so their order matters.
        for (int i = 0; !chosen && i < types.size(); ++i) {
            if (openMasksMatch(types.at(i).masks, fileName))
                chosen = &types.at(i);
        }
        // The last argument tells whether several files were chosen. A failure does not stop the
        // loop; the refused files are gathered for one message at the end.
        if (!chosen || !openWith(chosen->name, path, paths.size() > 1))
            refused << QDir::toNativeSeparators(path);
    }
    if (!refused.isEmpty())
        kelvor::guibase::warn((refused.size() == 1
                                   ? QStringLiteral("The program cannot open this file:\n")
                                   : QStringLiteral("The program cannot open these files:\n")) +
                              refused.join(QLatin1Char('\n')) +
                              QStringLiteral("\nIt opens only the types listed in the dialog."));
}

} // namespace kelvorxd
