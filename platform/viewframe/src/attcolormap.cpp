/*
 * Gives labels, or plain indices, a colour, an alias and a shown flag, in one table per named
 * category, one of them current. Setters, commands, archives and settings edit a copy of the
 * tables and hand it to commit(), which emits changed() if something differs; adding a looked-up
 * label and marking entries used write to the live table without the signal. A table pairs an
 * entry array with a label lookup into it, which reindex() or findOrAdd() must keep in step. While
 * a shared colour map is listening, new labels take their colour from it or publish their own
 * there.
 */
#include "viewframe/src/attcolormap.h"

#include "viewframe/src/attvalues.h"

#include "kernel/interface/iparse.h"
#include "shared/src/archive.h"

#include <QtCore/QSettings>

#include <climits>
#include <memory>

namespace kelvorxd {

using kelvor::Archive2;
using kelvor::IParse;
using kelvor::Label;

GlobalColorMap* GlobalColorMap::instance_ = nullptr;

// The colour pointer may be null to ask only whether the label is known. On a miss the target
// stays untouched, which findOrAdd() relies on to keep the default colour it put there.
bool GlobalColorMap::find(const QString& label, QColor* colour) const
{
    const auto it = colours_.constFind(label);
    if (it == colours_.constEnd())
        return false;
    if (colour)
        *colour = it.value();
    return true;
}

void GlobalColorMap::set(const QString& label, const QColor& colour) { colours_.insert(label, colour); }

int AttColorMap::maxLabels_ = 10000;
const QString AttColorMap::defaultCategory_ = QStringLiteral("Default");

// Rebuilds the lookup from the array: each label leads to its entry's position and a copy of its
// shown flag. It has to run after the array is replaced or a flag changes, or the lookup keeps old
// values. Entries with an empty label are left out; findOrAdd() finds them by index_ instead.
void AttColorMap::ColorMap::reindex()
{
    map_.clear();
    for (int i = 0; i < array_.size(); ++i) {
        if (!array_[i].label_.isEmpty())
            map_.insert(array_[i].label_, qMakePair(i, array_[i].bool_));
    }
}

// The default category is there from the start, so that category_ names a table in maps_. The
// other methods keep this rule; getMap() and the setters work on that table.
AttColorMap::AttColorMap(QObject* parent) : Entity(parent), category_(defaultCategory_)
{
    maps_.insert(defaultCategory_, ColorMap());
}

AttColorMap::~AttColorMap() = default;

AttColorMap& AttColorMap::operator=(const AttColorMap& other)
{
    if (this != &other) {
        // These flags are copied ahead of commit(), so that a slot called by changed() already
        // sees them together with the new tables.
        uniform_ = other.uniform_;
        showUsedOnly_ = other.showUsedOnly_;
        sorted_ = other.sorted_;
        commit(other.maps_, other.category_);
    }
    return *this;
}

// Does nothing when both tables and category are equal to the present ones, so setting the same
// value again emits no signal. Both members are assigned before the signal, so that a slot never
// sees the new tables with the old category.
void AttColorMap::commit(const Maps& maps, const QString& category)
{
    if (maps == maps_ && category == category_)
        return;
    maps_ = maps;
    category_ = category;
    Q_EMIT changed();
}

// Makes the named category current, creating an empty table if it has none. An existing table
// keeps its entries unless clear is set, which replaces it by an empty one.
void AttColorMap::setCategory(const QString& name, bool clear)
{
    Maps maps = maps_;
    if (clear || !maps.contains(name))
        maps.insert(name, ColorMap());
    commit(maps, name);
}

void AttColorMap::setMap(const ColorMap& map)
{
    Maps maps = maps_;
    ColorMap& m = maps[category_];
    m = map;
    // The caller's lookup may not match its array, so it is rebuilt rather than taken over.
    m.reindex();
    commit(maps, category_);
}

QColor AttColorMap::defaultColor(int n)
{
    static const QColor palette[] = {QColor(0, 114, 189), QColor(217, 83, 25), QColor(237, 177, 32),
                                     QColor(126, 47, 142), QColor(119, 172, 48), QColor(77, 190, 238),
                                     QColor(162, 20, 47), QColor(0, 128, 128), QColor(255, 105, 180),
                                     QColor(128, 128, 0), QColor(70, 70, 200), QColor(139, 69, 19)};
    constexpr int count = int(sizeof(palette) / sizeof(palette[0]));
    // The second modulo keeps i within 0 to 11 for a negative n too: -1 gives 11, where % alone
    // gives -1. With n = 26, i is 2 and the factor below is 100 + 15 * 2 = 130; from n = 48 on the
    // colours repeat.
    const int i = ((n % count) + count) % count;
    // Past the palette, the same hues a little darker each round.
    return palette[i].darker(100 + 15 * ((n / count) % 4));
}

// Returns the position in array_ of the entry for the label or, if the label is empty, for the
// index. Without a match it appends an entry when add is set, and returns -1 when it is not or the
// table is full. It writes to m directly and emits nothing: a caller that means a change of
// settings passes a copy and commits it.
int AttColorMap::findOrAdd(ColorMap& m, const QString& label, int index, bool add)
{
    if (!label.isEmpty()) {
        const auto it = m.map_.constFind(label);
        if (it != m.map_.constEnd())
            return it.value().first;
    } else {
        // Unlabelled entries are not in the lookup, so they are searched one by one. A labelled
        // entry with the same index_ does not match.
        for (int i = 0; i < m.array_.size(); ++i) {
            if (m.array_[i].label_.isEmpty() && m.array_[i].index_ == index)
                return i;
        }
    }
    if (!add || m.array_.size() >= maxLabels_)
        return -1;
    Entry e;
    e.label_ = label;
    // A labelled entry gets its own position as index_, so the sixth entry gets 5; an unlabelled
    // one keeps the index asked for.
    e.index_ = label.isEmpty() ? index : int(m.array_.size());
    e.color_ = defaultColor(int(m.array_.size()));
    if (GlobalColorMap* g = GlobalColorMap::listening(); g && !label.isEmpty()) {
        // A colour already shared for the label replaces the default one in e; otherwise the
        // default is published, so that the next map to meet this label takes the same colour.
        if (!g->find(label, &e.color_))
            g->set(label, e.color_);
    }
    m.array_.push_back(e);
    // Keeps the lookup in step without a full reindex(). The array has already grown, hence the -
    // 1.
    if (!label.isEmpty())
        m.map_.insert(label, qMakePair(int(m.array_.size()) - 1, true));
    return int(m.array_.size()) - 1;
}

// An empty label never adds an entry: it finds an existing unlabelled entry with index 0, or gives
// -1.
int AttColorMap::indexFromLabelFast(const QString& label, bool add)
{
    // A new label's entry is derived state (the colours it takes are the shared or default
    // ones), so it does not count as a change of the settings.
    return findOrAdd(maps_[category_], label, 0, add && !label.isEmpty());
}

// Out of range, including the -1 of a failed lookup, gives a shared blank entry instead of an
// error. The reference into the table holds only until the table next changes.
const AttColorMap::Entry& AttColorMap::entryFromIndex(int i) const
{
    static const Entry none;
    const ColorMap& m = getMap();
    return (i >= 0 && i < m.array_.size()) ? m.array_[i] : none;
}

// Positions out of range are ignored.
void AttColorMap::setColor(int i, const QColor& colour)
{
    if (i < 0 || i >= size())
        return;
    Maps maps = maps_;
    Entry& e = maps[category_].array_[i];
    e.color_ = colour;
    // Marks the colour as chosen, so that getCommandSwitches() and store() write the entry out
    // instead of skipping it as a default.
    e.default_ = false;
    if (GlobalColorMap* g = GlobalColorMap::listening(); g && !e.label_.isEmpty())
        g->set(e.label_, colour);
    commit(maps, category_);
}

void AttColorMap::setAlias(int i, const QString& alias)
{
    if (i < 0 || i >= size())
        return;
    Maps maps = maps_;
    maps[category_].array_[i].alias_ = alias;
    commit(maps, category_);
}

void AttColorMap::setShown(int i, bool shown)
{
    if (i < 0 || i >= size())
        return;
    Maps maps = maps_;
    ColorMap& m = maps[category_];
    m.array_[i].bool_ = shown;
    // The lookup holds a copy of the shown flag, so it must be rebuilt here; setAlias() needs no
    // such step.
    m.reindex();
    commit(maps, category_);
}

// Works on the live table and emits nothing, as the mark is not a setting made by the user of the
// map. An entry already marked returns early, so the list is rebuilt only on its first use.
void AttColorMap::setUsed(int i)
{
    ColorMap& m = maps_[category_];
    if (i < 0 || i >= m.array_.size() || m.array_[i].used_)
        return;
    m.array_[i].used_ = true;
    // Rebuilt as a whole by walking the lookup, so the positions follow the order of the lookup
    // and not the order of use. Only labelled entries can appear.
    m.usedSorted_.clear();
    for (auto it = m.map_.constBegin(); it != m.map_.constEnd(); ++it) {
        if (m.array_[it.value().first].used_)
            m.usedSorted_.push_back(it.value().first);
    }
}

void AttColorMap::clearUsed()
{
    ColorMap& m = maps_[category_];
    for (Entry& e : m.array_)
        e.used_ = false;
    m.usedSorted_.clear();
}

// Reads the command words into a copy of the tables and commits once at the end. An error raised
// on the way leaves this map's tables as they were, and a command with many labels emits changed()
// at most once.
bool AttColorMap::modify(const IParse& par)
{
    namespace av = attvalues;
    Maps maps = maps_;
    ColorMap& m = maps[category_];
    std::vector<std::pair<QString, QColor>> shared;
    // The word arrives as its place in the list, counted from 1: label is 1, index 2, mode 3 and
    // reset 4.
    const bool any = av::readWords(par, "label,index,mode,reset", [&](uint32_t word) {
        if (word == 3) {
            m.indexMode_ = av::readChoice(par, "label,index") == 2;
            return;
        }
        if (word == 4) {
            // A reset drops the entries but keeps the mode, so "mode index reset" still ends in
            // index mode.
            const bool mode = m.indexMode_;
            m = ColorMap();
            m.indexMode_ = mode;
            return;
        }
        QString label;
        int index = 0;
        if (word == 1) {
            // The mark is taken before the label is read, so that the error for an empty label
            // points at the label and not at what follows it.
            std::unique_ptr<IParse::IMark> at(par.createMark(par.getTokenIndex()));
            label = av::readString(par);
            if (label.isEmpty())
                par.checkError(IParse::rcBad, at.get());
        } else {
            index = av::readInt(par, "index", 0, INT_MAX);
        }
        // The colour is required. The error tells a wrong word from the end of the input.
        if (!par.keywordTestEnum("color"))
            par.checkError(par.isToken() ? IParse::rcBad : IParse::rcMiss);
        const QColor colour = av::readColor(par);
        const int i = findOrAdd(m, label, index, true);
        if (i < 0)
            par.throwError(QStringLiteral("The colour map holds %1 labels already, the most it takes.").arg(maxLabels_));
        Entry& e = m.array_[i];
        e.color_ = colour;
        e.default_ = false;
        if (par.keywordTestEnum("alias"))
            e.alias_ = av::readString(par);
        // The test gives 1 for on, 2 for off and 0 for neither; with 0 the entry keeps the flag it
        // had.
        if (const uint32_t flag = par.keywordTestEnum("on,off"))
            e.bool_ = flag == 1;
        if (!label.isEmpty())
            shared.emplace_back(label, colour);
    });
    // Needed after the loop because on and off change flags that findOrAdd() has already copied
    // into the lookup.
    m.reindex();
    commit(maps, category_);
    if (GlobalColorMap* g = GlobalColorMap::listening()) {
        // The colours given in the command are shared only after the commit, in the order read, so
        // for a label named twice the last colour stays.
        for (const auto& [label, colour] : shared)
            g->set(label, colour);
    }
    return any;
}

// Writes the current category as commands for modify(), in the order it reads them: label or
// index, color, alias, then on or off. The category's name is not part of them.
QStringList AttColorMap::getCommandSwitches() const
{
    namespace av = attvalues;
    const ColorMap& m = getMap();
    QStringList out{QStringLiteral("mode ") + (m.indexMode_ ? QStringLiteral("index") : QStringLiteral("label"))};
    for (const Entry& e : m.array_) {
        // An entry with default colour, shown and without alias says nothing that a new lookup
        // would not create again, so it is skipped.
        if (e.default_ && e.bool_ && e.alias_.isEmpty())
            continue;
        QString s = e.label_.isEmpty() ? QStringLiteral("index ") + QString::number(e.index_)
                                       : QStringLiteral("label ") + av::quoted(e.label_);
        s += QStringLiteral(" color ") + av::colorWord(e.color_);
        if (!e.alias_.isEmpty())
            s += QStringLiteral(" alias ") + av::quoted(e.alias_);
        s += QLatin1Char(' ') + av::onOff(e.bool_);
        out << s;
    }
    return out;
}

namespace {

// The used mark is not written, as it is not a setting.
void attColorMapSaveEntry(Archive2& a, const AttColorMap::Entry& e)
{
    attvalues::put(a, "Color", e.color_);
    a.save("Alias", e.alias_);
    a.save("Label", e.label_);
    a.save("Index", int32_t(e.index_));
    a.save("Bool", e.bool_);
    a.save("Default", e.default_);
}

bool attColorMapRestoreEntry(Archive2& a, uint64_t label, AttColorMap::Entry& e)
{
    switch (label) {
    case Archive2::start_:
    case Archive2::finish_:
        return true;
    case Label("Color").encode_:
        return attvalues::get(a, e.color_);
    case Label("Alias").encode_:
        return a.restore(e.alias_);
    case Label("Label").encode_:
        return a.restore(e.label_);
    case Label("Index").encode_: {
        // Read through a fixed 32-bit value to match the width attColorMapSaveEntry() writes.
        int32_t i = 0;
        const bool ok = a.restore(i);
        e.index_ = i;
        return ok;
    }
    case Label("Bool").encode_:
        return a.restore(e.bool_);
    case Label("Default").encode_:
        return a.restore(e.default_);
    default:
        return false;
    }
}

} // namespace

// Writes all categories with all their entries, defaults included, unlike store(), which skips the
// plain ones.
void AttColorMap::save(Archive2& a) const
{
    a.save("Category", category_);
    a.saveLabel("Maps");
    Archive2::ArraySave maps(a, uint64_t(maps_.size()), Archive2::Type::Object, Archive2::Auto);
    for (auto it = maps_.constBegin(); it != maps_.constEnd(); ++it) {
        const QString name = it.key();
        const ColorMap& m = it.value();
        a.saveObjFunc(
            Label(),
            [&name, &m](Archive2& ar) {
                ar.save("Name", name);
                ar.save("IndexMode", m.indexMode_);
                ar.saveLabel("Entries");
                Archive2::ArraySave entries(ar, uint64_t(m.array_.size()), Archive2::Type::Object, Archive2::Auto);
                for (const Entry& e : m.array_)
                    ar.saveObjFunc(Label(), [&e](Archive2& x) { attColorMapSaveEntry(x, e); }, typeid(Entry));
            },
            typeid(ColorMap));
    }
}

// Called once for each label, between a start and a finish call. Values gather in the pending
// members, so the live tables change in one commit() at the end. They start as copies of the
// present state, so a label absent from the archive leaves its part as it is.
bool AttColorMap::restore(Archive2& a, uint64_t label)
{
    switch (label) {
    case Archive2::start_:
        pendingMaps_ = maps_;
        pendingCategory_ = category_;
        return true;
    case Archive2::finish_:
        // Checked only here because Category and Maps may come in either order; the current
        // category must have a table.
        if (!pendingMaps_.contains(pendingCategory_))
            pendingMaps_.insert(pendingCategory_, ColorMap());
        commit(pendingMaps_, pendingCategory_);
        return true;
    case Label("Category").encode_:
        return a.restore(pendingCategory_);
    case Label("Maps").encode_: {
        pendingMaps_.clear();
        a.startArrayRestore();
        while (a.checkArray()) {
            QString name;
            ColorMap m;
            a.restoreObjFunc([&name, &m](Archive2& ar, uint64_t l) {
                switch (l) {
                case Archive2::start_:
                case Archive2::finish_:
                    return true;
                case Label("Name").encode_:
                    return ar.restore(name);
                case Label("IndexMode").encode_:
                    return ar.restore(m.indexMode_);
                case Label("Entries").encode_:
                    ar.startArrayRestore();
                    while (ar.checkArray()) {
                        Entry e;
                        ar.restoreObjFunc([&e](Archive2& x, uint64_t el) { return attColorMapRestoreEntry(x, el, e); });
                        m.array_.push_back(e);
                    }
                    return true;
                default:
                    return false;
                }
            });
            // The lookup is not archived, so it is built from the restored entries.
            m.reindex();
            if (!name.isEmpty())
                pendingMaps_.insert(name, m);
        }
        return true;
    }
    default:
        return false;
    }
}

// A table is stored under its number, not its name: Map0 belongs to the first name in Categories,
// Map1 to the second. Both come from walking the same unchanged map, so the orders agree.
void AttColorMap::store(const QString& key, QSettings& s) const
{
    s.beginGroup(key);
    s.setValue(QStringLiteral("Category"), category_);
    s.setValue(QStringLiteral("Categories"), QStringList(maps_.keys()));
    int n = 0;
    for (auto it = maps_.constBegin(); it != maps_.constEnd(); ++it, ++n) {
        QVariantList entries;
        for (const Entry& e : it.value().array_) {
            if (e.default_ && e.bool_ && e.alias_.isEmpty())
                continue;
            // The ARGB form keeps the alpha value, which the plain name of a colour would drop.
            entries << QVariantMap{{QStringLiteral("Color"), e.color_.name(QColor::HexArgb)},
                                   {QStringLiteral("Alias"), e.alias_},
                                   {QStringLiteral("Label"), e.label_},
                                   {QStringLiteral("Index"), e.index_},
                                   {QStringLiteral("Bool"), e.bool_}};
        }
        s.setValue(QStringLiteral("Map%1/IndexMode").arg(n), it.value().indexMode_);
        s.setValue(QStringLiteral("Map%1/Entries").arg(n), entries);
    }
    s.endGroup();
}

void AttColorMap::load(const QString& key, QSettings& s)
{
    s.beginGroup(key);
    // Without this key nothing was stored under the group, and the map keeps its present state.
    // The group must still be closed, or later keys would land inside it.
    if (!s.contains(QStringLiteral("Categories"))) {
        s.endGroup();
        return;
    }
    Maps maps;
    const QStringList names = s.value(QStringLiteral("Categories")).toStringList();
    for (int n = 0; n < names.size(); ++n) {
        ColorMap m;
        m.indexMode_ = s.value(QStringLiteral("Map%1/IndexMode").arg(n)).toBool();
        for (const QVariant& v : s.value(QStringLiteral("Map%1/Entries").arg(n)).toList()) {
            const QVariantMap e = v.toMap();
            Entry x;
            x.color_ = QColor(e.value(QStringLiteral("Color")).toString());
            // An entry whose colour is absent or unreadable is dropped, alias and flag included.
            if (!x.color_.isValid())
                continue;
            x.alias_ = e.value(QStringLiteral("Alias")).toString();
            x.label_ = e.value(QStringLiteral("Label")).toString();
            x.index_ = e.value(QStringLiteral("Index")).toInt();
            x.bool_ = e.value(QStringLiteral("Bool")).toBool();
            // store() writes no flag for this. Setting it to false makes a loaded entry count as
            // chosen, so the next store() writes it again.
            x.default_ = false;
            m.array_.push_back(x);
        }
        m.reindex();
        maps.insert(names[n], m);
    }
    QString category = s.value(QStringLiteral("Category")).toString();
    s.endGroup();
    // A stored category without a table gets an empty one, so that category_ still names a table
    // after the commit.
    if (!maps.contains(category))
        maps.insert(category, ColorMap());
    commit(maps, category);
}

} // namespace kelvorxd
