// AttColorMap: the colours of labels (group names, types) or of indices, in maps by category
// name; a fresh attribute holds the one map "Default". Label colours are shared through
// GlobalColorMap, so that one label has one colour in every plot. GlobalColorMap::StopListening
// cuts an attribute off from the shared map while it lives (copies in dialogs, pages being
// read).
#pragma once

#include "viewframe/src/entity.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtGui/QColor>

class QSettings;
class QWidget;

namespace kelvor {
class Archive2;
class IParse;
} // namespace kelvor

namespace kelvorxd {

class AttributeWidget;

class GlobalColorMap {
public:
    // Null until the program makes it.
    static GlobalColorMap* instance_;

    // While one lives, attributes neither read from nor write to the shared map.
    class StopListening {
    public:
        StopListening() { ++stopped_; }
        ~StopListening() { --stopped_; }
        StopListening(const StopListening&) = delete;
        StopListening& operator=(const StopListening&) = delete;
    };
    // The shared map when there is one and nobody stopped listening; else null.
    static GlobalColorMap* listening() { return stopped_ > 0 ? nullptr : instance_; }

    // The colour of label, when it has one.
    bool find(const QString& label, QColor* colour) const;
    void set(const QString& label, const QColor& colour);
    int size() const { return int(colours_.size()); }
    void clear() { colours_.clear(); }

private:
    static inline int stopped_ = 0;
    QHash<QString, QColor> colours_;
};

class AttColorMap : public Entity {
    Q_OBJECT
public:
    struct Entry {
        QColor color_;
        QString alias_;   // shown instead of the label when not empty
        QString label_;
        int index_ = 0;   // the index it colours in index mode
        bool bool_ = true; // shown
        bool used_ = false; // met in the last generation
        bool default_ = true; // the colour was chosen by the program, not the user
        bool operator==(const Entry&) const = default;
    };
    struct ColorMap {
        QMap<QString, QPair<int, bool>> map_; // label -> (position in array_, shown)
        QVector<Entry> array_;
        QVector<int> usedSorted_; // positions of the used entries, by label
        bool indexMode_ = false;
        bool operator==(const ColorMap& o) const { return array_ == o.array_ && indexMode_ == o.indexMode_; }
        // Rebuilds map_ from array_.
        void reindex();
    };

    // The most labels one map takes; further labels get no entry of their own.
    static int maxLabels_;
    static const QString defaultCategory_;

    explicit AttColorMap(QObject* parent = nullptr);
    ~AttColorMap() override;
    // Takes the maps and flags of other, not its connections.
    AttColorMap& operator=(const AttColorMap& other);

    // Flags the items set: one colour for all, the used entries only in the legend, sorted.
    bool uniform_ = false;
    bool showUsedOnly_ = false;
    bool sorted_ = false;

    QStringList getCategories() const { return maps_.keys(); }
    QString getCategory() const { return category_; }
    // Makes name the current map (a new, empty one when there is none); with clear it is
    // emptied.
    void setCategory(const QString& name, bool clear);
    const ColorMap& getMap() const { return *maps_.constFind(category_); }
    void setMap(const ColorMap& map);

    // The position of label's entry in the current map, -1 when it has none; with add a new
    // label gets one (its colour from the shared map, else the next default colour), unless
    // the map holds maxLabels_ already.
    int indexFromLabelFast(const QString& label, bool add);
    // The entry at position i (a neutral entry out of range).
    const Entry& entryFromIndex(int i) const;
    int size() const { return int(getMap().array_.size()); }
    QColor getColor(int i) const { return entryFromIndex(i).color_; }
    // The user's colour for entry i; a label's colour goes to the shared map.
    void setColor(int i, const QColor& colour);
    void setAlias(int i, const QString& alias);
    void setShown(int i, bool shown);
    void setUsed(int i);
    void clearUsed();
    // The n-th colour of the program's palette.
    static QColor defaultColor(int n);

    // "label s color c [alias s] [on|off]", "index n color c [alias s] [on|off]",
    // "mode label|index", "reset" (empties the current map), while one stands next.
    bool modify(const kelvor::IParse& parse);
    // The mode and the entries the user set, of the current map.
    QStringList getCommandSwitches() const;
    void save(kelvor::Archive2& archive) const;
    bool restore(kelvor::Archive2& archive, uint64_t label);
    void store(const QString& key, QSettings& settings) const;
    void load(const QString& key, QSettings& settings);
    // A panel titled title: per entry of the current map its colour, shown flag and alias.
    QList<AttributeWidget*> addControls(QWidget* parent, const QString& title, const QString& explanation = QString());

private:
    using Maps = QMap<QString, ColorMap>;
    void commit(const Maps& maps, const QString& category);
    static int findOrAdd(ColorMap& m, const QString& label, int index, bool add);
    Maps maps_;
    QString category_;
    Maps pendingMaps_;
    QString pendingCategory_;
};

} // namespace kelvorxd
