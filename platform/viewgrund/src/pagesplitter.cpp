// The program's splitters.
#include "viewgrund/src/pagesplitter.h"

#include <QtCore/QSettings>
#include <QtCore/QVariant>

namespace kelvor {

KelvorSplitter::KelvorSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(3);
}

PageSplitter::PageSplitter(const QString& settingsName, QWidget* parent)
    : KelvorSplitter(Qt::Horizontal, parent), settingsName_(settingsName)
{
    setObjectName(QStringLiteral("PageSplitter ") + settingsName);
    // splitterMoved comes from moving a handle, not from setSizes, so restoreSizes does not write
    // the sizes back.
    connect(this, &QSplitter::splitterMoved, this, [this]() { storeSizes(); });
}

void PageSplitter::setControlPanel(QWidget* panel)
{
    // The splitter takes no ownership here and does not insert the panel.
    controlPanel_ = panel;
}

void PageSplitter::storeSizes()
{
    if (settingsName_.isEmpty())
        return;
    QVariantList list;
    for (int s : sizes())
        list << s;
    QSettings settings;
    settings.beginGroup(QStringLiteral("PageSplitter"));
    settings.setValue(settingsName_, list);
}

bool PageSplitter::restoreSizes()
{
    if (settingsName_.isEmpty())
        return false;
    QSettings settings;
    settings.beginGroup(QStringLiteral("PageSplitter"));
    const QVariantList list = settings.value(settingsName_).toList();
    // Call this after the children are added: two stored sizes for a splitter with three children
    // are refused.
    if (list.isEmpty() || list.size() != count())
        return false;
    QList<int> s;
    for (const QVariant& v : list) {
        // Some settings formats return numbers as text, so each entry must convert; a single bad
        // or negative one rejects the list before setSizes, leaving the current layout unchanged.
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok || n < 0)
            return false;
        s << n;
    }
    setSizes(s);
    return true;
}

} // namespace kelvor
