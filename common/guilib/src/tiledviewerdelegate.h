// What the tiled viewer asks of its owner: placeholders for empty tiles, the document
// selector's items, the widget that an item or a magic string stands for, whether a widget may
// leave its tile, and notices of tiles added, removed, focused and unfocused. Menus of tile
// contents travel as trees of WidgetMetaData items.
#pragma once

#include "viewgrund/src/guibase.h"

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <string>
#include <vector>

class QWidget;

namespace kelvorxd {

// One item of a tile-content menu; it owns its nested items.
class WidgetMetaData {
public:
    enum class DataType { widget = 0, separator = 1, submenu = 2 };

    WidgetMetaData();
    WidgetMetaData(const std::string& name, DataType type, const kelvor::guibase::IIcon& icon,
                   const QVariant& magic);
    WidgetMetaData(const std::string& name, const kelvor::guibase::IIcon& icon,
                   const QVariant& magic);
    WidgetMetaData(DataType type, const std::string& name, const QVariant& magic);
    // Name, type, icon and magic; the copy has no nested items.
    WidgetMetaData(const WidgetMetaData& other);
    WidgetMetaData& operator=(const WidgetMetaData&) = delete;
    ~WidgetMetaData();

    bool isSeparator() const { return type_ == DataType::separator; }
    // Appends a nested item and takes it over.
    void add(const WidgetMetaData* item);
    const std::vector<const WidgetMetaData*>& nested() const { return nested_; }
    const std::string& menuName() const { return menuName_; }
    DataType type() const { return type_; }
    const kelvor::guibase::IIcon& icon() const { return icon_; }
    const QVariant& magic() const { return magic_; }

    // A new separator item: empty name, a null string as magic.
    static WidgetMetaData* separator();
    // Deletes every item of the vector (with their nested items) and empties it.
    static void clearAndDestroy(std::vector<const WidgetMetaData*>& items);

private:
    std::vector<const WidgetMetaData*> nested_;
    std::string menuName_;
    DataType type_ = DataType::widget;
    kelvor::guibase::IIcon icon_;
    QVariant magic_;
};

class TiledViewerDelegate {
public:
    virtual ~TiledViewerDelegate();
    // A new widget for an empty tile. Base: a read-only text view whose text and object name
    // are "Internal Placeholder Tile " followed by a process-wide number from 1.
    virtual QWidget* getPlaceholder();
    // The document selector's items for the tile that shows `widget` (null: for no tile in
    // particular); the caller owns them. Base: none.
    virtual void widgetsMenuItems(std::vector<const WidgetMetaData*>& items,
                                  const QWidget* widget);
    // (magic-string prefix, object-name prefix) pairs for the placeholders of set panes.
    virtual std::vector<QPair<QString, QString>> getSetMagics() const;
    virtual QWidget* getWidgetFromMenuItem(const WidgetMetaData& item) = 0;
    virtual QWidget* getWidgetFromMenuItem(const QString& magic) = 0;
    // Forgets per-layout state; the first step of the viewer's reset.
    virtual void reset();
    virtual QString widgetToMagicString(const QWidget* widget) const = 0;
    virtual void widgetAdded(QWidget& widget);
    // False vetoes closing, replacing or removing the widget's tile.
    virtual bool canWidgetBeRemoved(QWidget& widget);
    virtual void widgetRemoved(QWidget& widget);
    virtual void placeholderAdded(QWidget& placeholder);
    // Base: the placeholder is deleted later.
    virtual void placeholderRemoved(QWidget& placeholder);
    virtual void widgetGotViewFocus(QWidget& widget);
    virtual void widgetLostViewFocus(QWidget& widget);
    virtual void placeholderGotViewFocus(QWidget& placeholder);
    virtual void placeholderLostViewFocus(QWidget& placeholder);
};

} // namespace kelvorxd
