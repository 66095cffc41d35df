// Tile-content menu items and the base behaviour of the tile delegate.
#include "guilib/src/tiledviewerdelegate.h"

#include <QtWidgets/QPlainTextEdit>

namespace kelvorxd {

// Carries menu trees between the viewer and its owner, and gives that owner a default for the
// calls it need not answer. An item owns its nested items through raw pointers, so deleting a top
// item frees its whole subtree: the destructor passes the children to clearAndDestroy, whose
// deletes run the destructors one level down. The delegate defaults offer no documents, allow
// removals and ignore notices, except that a removed placeholder is scheduled for deletion.
WidgetMetaData::WidgetMetaData() : magic_(QVariant(QString())) {}

WidgetMetaData::WidgetMetaData(const std::string& name, DataType type,
                               const kelvor::guibase::IIcon& icon, const QVariant& magic)
    : menuName_(name), type_(type), icon_(icon), magic_(magic)
{
}

WidgetMetaData::WidgetMetaData(const std::string& name, const kelvor::guibase::IIcon& icon,
                               const QVariant& magic)
    : WidgetMetaData(name, DataType::widget, icon, magic)
{
}

WidgetMetaData::WidgetMetaData(DataType type, const std::string& name, const QVariant& magic)
    : WidgetMetaData(name, type, kelvor::guibase::IIcon(), magic)
{
}

// Copying the nested pointers as well would make both items delete the same children.
WidgetMetaData::WidgetMetaData(const WidgetMetaData& other)
    : menuName_(other.menuName_), type_(other.type_), icon_(other.icon_), magic_(other.magic_)
{
}

WidgetMetaData::~WidgetMetaData() { clearAndDestroy(nested_); }

// The item must come from new and have one parent, because the destructor deletes it.
void WidgetMetaData::add(const WidgetMetaData* item)
{
    if (item)
        nested_.push_back(item);
}

WidgetMetaData* WidgetMetaData::separator()
{
    return new WidgetMetaData(DataType::separator, std::string(), QVariant(QString()));
}

void WidgetMetaData::clearAndDestroy(std::vector<const WidgetMetaData*>& items)
{
    // The swap empties the caller's vector before the first delete, so it never holds a pointer to
    // a deleted item.
    std::vector<const WidgetMetaData*> doomed;
    doomed.swap(items);
    for (const WidgetMetaData* item : doomed)
        delete item;
}

TiledViewerDelegate::~TiledViewerDelegate() = default;

QWidget* TiledViewerDelegate::getPlaceholder()
{
    static int counter = 0;
    const QString name = QStringLiteral("Internal Placeholder Tile %1").arg(++counter);
    auto* text = new QPlainTextEdit(name);
    text->setObjectName(name);
    text->setReadOnly(true);
    return text;
}

void TiledViewerDelegate::widgetsMenuItems(std::vector<const WidgetMetaData*>& items,
                                           const QWidget*)
{
    // Items already in the vector are deleted, not merely dropped.
    WidgetMetaData::clearAndDestroy(items);
}

std::vector<QPair<QString, QString>> TiledViewerDelegate::getSetMagics() const { return {}; }
void TiledViewerDelegate::reset() {}
void TiledViewerDelegate::widgetAdded(QWidget&) {}
bool TiledViewerDelegate::canWidgetBeRemoved(QWidget&) { return true; }
void TiledViewerDelegate::widgetRemoved(QWidget&) {}
void TiledViewerDelegate::placeholderAdded(QWidget&) {}
// Deletion waits for the event loop, so callers still on the stack can finish with the
// placeholder.
void TiledViewerDelegate::placeholderRemoved(QWidget& placeholder) { placeholder.deleteLater(); }
void TiledViewerDelegate::widgetGotViewFocus(QWidget&) {}
void TiledViewerDelegate::widgetLostViewFocus(QWidget&) {}
void TiledViewerDelegate::placeholderGotViewFocus(QWidget&) {}
void TiledViewerDelegate::placeholderLostViewFocus(QWidget&) {}

} // namespace kelvorxd
