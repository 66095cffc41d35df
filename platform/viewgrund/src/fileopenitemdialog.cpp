// The Open/Import dialog's settings.
#include "viewgrund/src/fileopenitemdialog.h"

#include <QtCore/QSettings>

namespace kelvor {

namespace {
// Reader and writer share these names; changing either makes answers stored earlier count as
// unset, which reads as true.
const char* const group = "FileOpenItemDialog";
const char* const key = "PromptBeforeChangingModelState";
} // namespace

bool FileOpenItemDialog::promptBeforeChangingModelState()
{
    // Default-constructed settings take their location from the application's organization and
    // name.
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(group));
    return settings.value(QString::fromLatin1(key), true).toBool();
}

void FileOpenItemDialog::setPromptBeforeChangingModelState(bool prompt)
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(group));
    settings.setValue(QString::fromLatin1(key), prompt);
}

} // namespace kelvor
