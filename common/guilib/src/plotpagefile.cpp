// The plot page's plot file and archive block.
#include "guilib/src/plotpage.h"

#include "guilib/src/plotdisplay.h"

namespace kelvorxd {

QString PlotPage::getFileExtension() { return QStringLiteral("plt"); }

QPair<QString, QString> PlotPage::getFileCaptionMask(const QString& action)
{
    Q_UNUSED(action)
    return {};
}

bool PlotPage::save() { return false; }
bool PlotPage::saveAs() { return false; }
bool PlotPage::saveDisplay(const QString& name)
{
    Q_UNUSED(name)
    return false;
}
bool PlotPage::restoreDisplay(const QString& name)
{
    Q_UNUSED(name)
    return false;
}
void PlotPage::save(kelvor::Archive2& archive) const { Q_UNUSED(archive) }
bool PlotPage::restore(kelvor::Archive2& archive, quint64 label)
{
    Q_UNUSED(archive)
    Q_UNUSED(label)
    return false;
}
void PlotPage::remap(kelvor::Archive2& archive) { Q_UNUSED(archive) }

} // namespace kelvorxd
