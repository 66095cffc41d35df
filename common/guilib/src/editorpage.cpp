// The editor page: the kind of file it holds.
#include "guilib/src/editorpage.h"

#include "guilib/src/guikernel.h"

namespace kelvorxd {

EditorPage::EditorPage(const QString& fileName, QWidget* parent)
    : Page(parent), fileName_(QFileInfo(fileName).absoluteFilePath())
{
}

bool EditorPage::isPythonFile() const
{
    return fileName_.suffix().compare(QLatin1String("py"), Qt::CaseInsensitive) == 0;
}

bool EditorPage::isDataFile() const
{
    const GuiKernel* kernel = GuiKernel::instance();
    if (!kernel)
        return false;
    const QString mask = QStringLiteral("*.") + fileName_.suffix();
    if (mask.compare(QLatin1String("*.log"), Qt::CaseInsensitive) == 0 ||
        mask.compare(QLatin1String("*.txt"), Qt::CaseInsensitive) == 0)
        return false;
    return kernel->getDataFileMasks().contains(mask, Qt::CaseInsensitive);
}

} // namespace kelvorxd
