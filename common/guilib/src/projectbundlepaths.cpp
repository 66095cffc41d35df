// ProjectModule's rebase of a project unpacked from a bundle: the project file names its files
// by the packer's absolute paths, which lead nowhere on another computer or in another folder.
// Once the project is open, every listed path that names a file of the bundle is changed to
// that file where it was extracted, so bundles of every version open anywhere.
#include "guilib/src/projectmodule.h"

#include "guilib/src/projectpage.h"
#include "guilib/src/projecttreemodel.h"
#include "guilib/src/terminalmodule.h"

#include "viewgrund/src/bundlereportdialog.h"
#include "viewgrund/src/filelistmodel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <vector>

namespace kelvorxd {

namespace {

// The extracted file that an absolute path of the packer's computer stands for: an entry of
// the project folder by the longest relative path that ends the path (whole steps), an outside
// file ("external/...") by its file name when only one has it; "" when none.
QString bundleTargetOf(const QString& old, const QList<kelvor::BundleReportDialog::Entry>& entries,
                       const QDir& folder)
{
    QString best;
    QString external;
    int externals = 0;
    for (const kelvor::BundleReportDialog::Entry& e : entries) {
        if (e.flags & 0x01) {
            if (old.endsWith(QLatin1Char('/') + e.path) && e.path.size() > best.size())
                best = e.path;
        } else if (e.path.startsWith(QLatin1String("external/")) &&
                   QFileInfo(e.path).fileName() == QFileInfo(old).fileName()) {
            external = e.path;
            ++externals;
        }
    }
    if (best.isEmpty() && externals == 1)
        best = external;
    return best.isEmpty() ? QString() : folder.absoluteFilePath(best);
}

} // namespace

int ProjectModule::rebaseUnpackedProject(const QString& bundleFile, const QString& projectFile)
{
    QList<kelvor::BundleReportDialog::Entry> entries;
    {
        QFile bundle(bundleFile);
        QString reason;
        if (!bundle.open(QIODevice::ReadOnly) ||
            !kelvor::BundleReportDialog::readEntries(bundle, &entries, &reason))
            return -1;
    }
    // The lists of the project tree, and the console's saved states and results files.
    std::vector<kelvor::FileListModel*> lists;
    if (ProjectPage* pane = page())
        lists = pane->model()->models();
    if (TerminalModule* terminal = TerminalModule::instance()) {
        lists.push_back(&terminal->getMutableSaveFileList());
        lists.push_back(&terminal->getMutableResultFileList());
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    const QDir folder = QFileInfo(projectFile).absoluteDir();
    int moved = 0;
    for (kelvor::FileListModel* list : lists) {
        if (!list)
            continue;
        for (const QString& old : list->getNames()) {
            if (!QDir::isAbsolutePath(old))
                continue;
            const QString target = bundleTargetOf(old, entries, folder);
            if (target.isEmpty() || target == old || !QFileInfo(target).isFile())
                continue;
            list->fileHasBeenRenamed(old, target);
            moved += list->findRow(target) >= 0 ? 1 : 0;
        }
    }
    return moved;
}

} // namespace kelvorxd
