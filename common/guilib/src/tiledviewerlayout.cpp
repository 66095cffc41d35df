// The tiled viewer's layout record: saving the splitter tree, rebuilding its shape with named
// placeholders, and filling them with the panes the delegate offers.
#include "guilib/src/tiledviewer.h"

#include "guilib/src/tiledviewerdelegate.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <QtCore/QHash>

#include <memory>

namespace kelvorxd {

using kelvor::Archive2;
using kelvor::Label;

// Turns the splitter tree into a flat list of records and grows it back in two stages. Saving
// walks the splitters, parents first, and notes the names, sizes and orientation that tie a record
// to its children. After restore has read the list, rebuildLayout splits placeholders and files
// them by name in dummyWidgets_, then repopulate computes the same names from the delegate's items
// and swaps real panes in. The stages must run in that order, and they share one process-wide
// list, so a save between restore and rebuildLayout would overwrite what was read.
const char* const TiledViewer::inventedPrefix1 = "4ouyjMJHBds8734789h&^%&^%$";
const char* const TiledViewer::inventedPrefix2 = "ijhdsfkjh8723u4^%^mdsnbBJH";

namespace {
// Shared by both prefixes for the whole process; the first invented name ends in 1.
int inventedCounter = 0;

// Unnamed children need distinct names because rebuildLayout finds slots and placeholders by name
// alone. The invented name is not set on the widget, so saving the same unnamed tile twice gives
// two different names.
QString childName(const QWidget* w, const char* prefix)
{
    const QString name = w ? w->objectName() : QString();
    if (!name.isEmpty())
        return name;
    return QString::fromLatin1(prefix) + QString::number(++inventedCounter);
}

// An unnamed widget reports no extension, since its record carries an invented name that must stay
// as it is.
QString extensionOf(const QWidget* w)
{
    if (!w || w->objectName().isEmpty())
        return QString();
    return w->property("extension").toString();
}

// "Editor_a.b.cpp" becomes "Editor_a.b"; a key without a dot is returned whole.
QString cutAtLastDot(const QString& key)
{
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? key : key.left(dot);
}
} // namespace

// Every viewer in the process gets this same list, so save and restore clear it before filling it.
std::vector<TiledViewer::ForTiledSaveRestore>& TiledViewer::records()
{
    static std::vector<ForTiledSaveRestore> list;
    return list;
}

void TiledViewer::ForTiledSaveRestore::save(Archive2& a) const
{
    a.save("Name", name_);
    // Sizes and the parent index are stored as 32-bit integers, whatever the width of int. The two
    // widget pointers of the record are not written.
    std::vector<int32_t> geometry(sizes_.begin(), sizes_.end());
    a.save("Geom", geometry);
    a.save("Child1", child1_);
    a.save("Child2", child2_);
    a.save("Hor", horizontal_);
    a.save("Added", int32_t(parentIndex_));
    a.save("Ext1", extension1_);
    a.save("Ext2", extension2_);
}

// Handles one labelled field per call, so the labels must match those in save. An unknown label
// returns false and leaves the record unchanged.
bool TiledViewer::ForTiledSaveRestore::restore(Archive2& a, unsigned long long label)
{
    switch (label) {
    case Label("Name").encode_:
        return a.restore(name_);
    case Label("Geom").encode_: {
        std::vector<int32_t> geometry;
        a.restore(geometry);
        sizes_.clear();
        for (int32_t v : geometry)
            sizes_ << v;
        return true;
    }
    case Label("Child1").encode_:
        return a.restore(child1_);
    case Label("Child2").encode_:
        return a.restore(child2_);
    case Label("Hor").encode_:
        return a.restore(horizontal_);
    case Label("Added").encode_: {
        // Starts at -1, the value that rebuildLayout treats as "no slot in a parent".
        int32_t v = -1;
        a.restore(v);
        parentIndex_ = v;
        return true;
    }
    case Label("Ext1").encode_:
        return a.restore(extension1_);
    case Label("Ext2").encode_:
        return a.restore(extension2_);
    default:
        break;
    }
    return false;
}

// Appends one record for this splitter. An empty splitter still gets an invented first child name,
// while the second child stays empty when there are fewer than two children.
void TiledViewer::processTiles(CloseableSplitter* s) const
{
    ForTiledSaveRestore r;
    r.name_ = s->objectName();
    r.parentIndex_ = s->parentIndex();
    r.sizes_ = s->sizes();
    r.horizontal_ = s->orientation() == Qt::Horizontal;
    const QWidget* first = s->count() > 0 ? s->widgetInWrapper(s->widget(0)) : nullptr;
    r.child1_ = childName(first, inventedPrefix1);
    r.extension1_ = extensionOf(first);
    if (s->count() > 1) {
        const QWidget* second = s->widgetInWrapper(s->widget(1));
        r.child2_ = childName(second, inventedPrefix2);
        r.extension2_ = extensionOf(second);
    }
    records().push_back(r);
}

void TiledViewer::processTiles2(CloseableSplitter* s) const
{
    ForTiledSaveRestore r;
    r.child1Widget_ = s;
    records().push_back(r);
}

void TiledViewer::save(Archive2& a) const
{
    std::vector<ForTiledSaveRestore>& list = records();
    list.clear();
    operateOnTiles([this](CloseableSplitter* s) { processTiles(s); });
    a.saveLabel("Info");
    a.addDivider();
    {
        // The block ends the array writer's lifetime before the count and the focus name are
        // written.
        Archive2::ArraySave array(a, list.size(), Archive2::Type::Object, Archive2::Auto);
        for (const ForTiledSaveRestore& r : list)
            a.saveObj(Label(), r);
    }
    a.addCount();
    // Without a focus tile the name is empty, and repopulate then looks for no match.
    a.save("Focus", focusTile_ ? focusTile_->objectName() : QString());
}

bool TiledViewer::restore(Archive2& a, unsigned long long label)
{
    switch (label) {
    case Label("Info").encode_: {
        std::vector<ForTiledSaveRestore>& list = records();
        list.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            ForTiledSaveRestore r;
            a.restoreObj(r);
            list.push_back(r);
        }
        return true;
    }
    case Label("Focus").encode_:
        return a.restore(savedFocusTileName_);
    default:
        break;
    }
    return false;
}

void TiledViewer::rebuildLayout()
{
    dummyWidgets_.reset();
    hasExtensions_ = false;
    std::vector<ForTiledSaveRestore>& list = records();

    // Maps a child name to its slot, 0 for first and 1 for second. If a name occurs twice, the
    // later insertion wins.
    QHash<QString, int> slotOf;
    for (const ForTiledSaveRestore& r : list) {
        if (!r.child1_.isEmpty())
            slotOf.insert(r.child1_, 0);
        if (!r.child2_.isEmpty())
            slotOf.insert(r.child2_, 1);
    }
    // A record found as someone's child takes that slot in place of the saved index. The root has
    // no parent, so in a list of several records it is given slot 0, which makes the loop below
    // split for it; a lone root record keeps -1 and only names the existing tile.
    for (ForTiledSaveRestore& r : list) {
        if (slotOf.contains(r.name_))
            r.parentIndex_ = slotOf.value(r.name_);
        else if (r.name_.startsWith(QLatin1String("Viewer-ROOT")) && r.parentIndex_ == -1 &&
                 list.size() > 1)
            r.parentIndex_ = 0;
    }

    // Parents must precede children here: handling a parent files a placeholder under the child's
    // name, and the child's own record later looks that placeholder up, focuses it and splits it.
    // A name not found leaves the focus where it was.
    for (const ForTiledSaveRestore& r : list) {
        if (r.parentIndex_ != -1) {
            if (QWidget* w = dummyWidgets_.peekWidget(r.name_))
                setFocusTile(w);
            if (QWidget* f = focusTile_) {
                // A horizontal record in slot 0 splits at the left and in slot 1 at the right; a
                // vertical one splits at the top or the bottom.
                const Position position = r.horizontal_ ? (r.parentIndex_ == 0 ? left : right)
                                                        : (r.parentIndex_ == 0 ? top : bottom);
                addWidgetToWidget(getNewPlaceholder(), *f, position);
            }
        }
        if (!focusTile_)
            continue;
        // Names and sizes go to the splitter that now holds the focus tile, so the focus decides
        // which splitter a record describes.
        CloseableSplitter* cs = parentSplitter(*focusTile_);
        if (!cs)
            continue;
        // Files the child at this index under its saved name, with the extension joined on:
        // "Editor_a" and "cpp" give "Editor_a.cpp", the form tileKey builds from the menu text. An
        // index beyond the children present is ignored.
        auto name = [&](const QString& child, const QString& extension, int index) {
            if (child.isEmpty() || index >= cs->count())
                return;
            QString key = child;
            if (!extension.isEmpty()) {
                key += QLatin1Char('.') + extension;
                hasExtensions_ = true;
            }
            dummyWidgets_.addWidget(key, cs->widgetInWrapper(cs->widget(index)));
        };
        name(r.child1_, r.extension1_, 0);
        name(r.child2_, r.extension2_, 1);
        cs->setSizes(r.sizes_);
    }
    // The records are used up, so a second call does not split the tiles again.
    list.clear();
}

QString TiledViewer::tileKey(const QString& magic, const QString& menuText,
                             const std::vector<QPair<QString, QString>>& setMagics)
{
    if (magic.startsWith(QLatin1String("Plot ")))
        return QStringLiteral("Plot_") + magic.mid(5);
    if (magic.startsWith(QLatin1String("Edit ")))
        return QStringLiteral("Editor_") + menuText;
    // The first matching pair wins, so a longer prefix must come before a shorter one that it
    // starts with.
    for (const auto& pair : setMagics)
        if (magic.startsWith(pair.first))
            return pair.second + magic.mid(pair.first.size());
    return magic + QLatin1Char('_') + magic;
}

void TiledViewer::repopulate()
{
    std::vector<const WidgetMetaData*> items;
    delegate_.widgetsMenuItems(items, nullptr);
    // Flat copies let the delegate's items be freed before any pane is created. Copies carry no
    // nested items, so only one level of the expanded submenus is reached.
    std::vector<std::unique_ptr<WidgetMetaData>> copies;
    for (const WidgetMetaData* item : items) {
        if (!item || item->isSeparator())
            continue;
        const std::string& text = item->menuName();
        if (item->type() == WidgetMetaData::DataType::submenu &&
            (text == "New" || text == "Recent" || text == "Restore"))
            continue;
        if (item->type() == WidgetMetaData::DataType::submenu &&
            (text == "Plots" || text == "Data Files" || text == "Sets")) {
            for (const WidgetMetaData* nested : item->nested())
                if (nested)
                    copies.push_back(std::make_unique<WidgetMetaData>(*nested));
            continue;
        }
        if (text == "Open/Import...")
            continue;
        copies.push_back(std::make_unique<WidgetMetaData>(*item));
    }
    WidgetMetaData::clearAndDestroy(items);

    const std::vector<QPair<QString, QString>> setMagics = delegate_.getSetMagics();
    // The pane named exactly as the saved focus tile takes the focus; else the first whose
    // name up to its last "." is that name (an editor's key carries its extension). A plot
    // named "A.1" thus keeps the focus, and "A" beside it does not lose it to "A.1".
    QWidget* exactFocus = nullptr;
    QWidget* pendingFocus = nullptr;
    for (const std::unique_ptr<WidgetMetaData>& item : copies) {
        const QString magic = item->magic().toString();
        QString key = tileKey(magic, QString::fromStdString(item->menuName()), setMagics);
        // With no saved extension the placeholders have bare names, so "Editor_a.cpp" is looked up
        // as "Editor_a".
        if (!hasExtensions_ && magic.startsWith(QLatin1String("Edit ")))
            key = cutAtLastDot(key);
        // Fetching takes the name out of the map, so a second item with the same key finds
        // nothing.
        QWidget* p = dummyWidgets_.fetchWidget(key);
        // A named placeholder that has left its tile since the rebuild is not filled.
        if (!p || placeholders_.count(p) == 0)
            continue;
        // The pane is requested only once a tile is waiting for it; a null answer leaves the
        // placeholder in place.
        QWidget* r = delegate_.getWidgetFromMenuItem(*item);
        if (!r)
            continue;
        replaceWidgetWithWidget(*p, *r);
        setFocusTile(r);
        if (savedFocusTileName_.isEmpty() || exactFocus)
            continue;
        // A saved "Editor_a" matches the key "Editor_a.cpp" only after the cut, so it is kept as
        // pending while the search goes on for an exact match.
        if (key == savedFocusTileName_)
            exactFocus = r;
        else if (!pendingFocus && cutAtLastDot(key) == savedFocusTileName_)
            pendingFocus = r;
    }
    if (QWidget* focus = exactFocus ? exactFocus : pendingFocus) {
        // Cleared only on a match; otherwise the name stays for a later call.
        savedFocusTileName_.clear();
        setFocusTile(focus);
    }
}

} // namespace kelvorxd
