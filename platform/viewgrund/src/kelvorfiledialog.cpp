// The program's file dialog.
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QTimer>
#include <QtWidgets/QGridLayout>

namespace kelvor {

KelvorFileDialog::Script KelvorFileDialog::script_;

KelvorFileDialog::KelvorFileDialog(QWidget* parent, const QString& caption,
                                   const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    // Callers add rows through gridLayout, which works on Qt's own widgets; a native dialog would
    // not show them.
    setOption(DontUseNativeDialog, true);
}

QGridLayout* KelvorFileDialog::gridLayout() const
{
    // Null if the dialog's layout is not a grid, so check the result before adding rows.
    return qobject_cast<QGridLayout*>(layout());
}

void KelvorFileDialog::setScript(Script script)
{
    script_ = std::move(script);
}

QStringList KelvorFileDialog::run(KelvorFileDialog& dialog, QString* selectedFilter)
{
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (script_) {
        KelvorFileDialog* d = &dialog;
        // The zero timer cannot fire until exec below runs its event loop, so the script meets a
        // dialog that is already open. With d as context object the call is dropped if the dialog
        // is destroyed first, and script_ is tested again because it may be cleared in between.
        QTimer::singleShot(0, d, [d] {
            if (script_)
                script_(d);
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

QString KelvorFileDialog::getOpenFileName(QWidget* parent, const QString& caption,
                                          const QString& dir, const QString& filter,
                                          QString* selectedFilter, Options options)
{
    KelvorFileDialog dialog(parent, caption, dir, filter);
    // setOptions replaces the whole option set, so the flag set by the constructor has to be added
    // again.
    dialog.setOptions(options | DontUseNativeDialog);
    dialog.setFileMode(ExistingFile);
    dialog.setAcceptMode(AcceptOpen);
    // value(0) of the empty list from a cancelled run is an empty QString, where indexing would be
    // out of range.
    return run(dialog, selectedFilter).value(0);
}

QStringList KelvorFileDialog::getOpenFileNames(QWidget* parent, const QString& caption,
                                               const QString& dir, const QString& filter,
                                               QString* selectedFilter, Options options)
{
    KelvorFileDialog dialog(parent, caption, dir, filter);
    dialog.setOptions(options | DontUseNativeDialog);
    dialog.setFileMode(ExistingFiles);
    dialog.setAcceptMode(AcceptOpen);
    return run(dialog, selectedFilter);
}

QString KelvorFileDialog::getSaveFileName(QWidget* parent, const QString& caption,
                                          const QString& dir, const QString& filter,
                                          QString* selectedFilter, Options options)
{
    KelvorFileDialog dialog(parent, caption, dir, filter);
    dialog.setOptions(options | DontUseNativeDialog);
    // AnyFile accepts a name that does not exist yet, which a save needs.
    dialog.setFileMode(AnyFile);
    dialog.setAcceptMode(AcceptSave);
    return run(dialog, selectedFilter).value(0);
}

QString KelvorFileDialog::getExistingDirectory(QWidget* parent, const QString& caption,
                                               const QString& dir, Options options)
{
    KelvorFileDialog dialog(parent, caption, dir, QString());
    dialog.setOptions(options | DontUseNativeDialog);
    dialog.setFileMode(Directory);
    dialog.setAcceptMode(AcceptOpen);
    // Folders have no name filter, so nothing is passed in or read back.
    return run(dialog, nullptr).value(0);
}

} // namespace kelvor
