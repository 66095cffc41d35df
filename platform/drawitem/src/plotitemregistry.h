// PlotItemRegistry: one prototype per plot-item type, found by keyword or plug-in name without
// regard to case; new items are clones of a prototype. instance() makes the registry with the
// built-in "axes" prototype.
//
// Plug-ins: loadPlugin(name, ...) opens lib<name>plotitem<dim>d<major>.so from the program's
// plug-in folder only (a name with anything but letters, digits and '_' is refused, so a
// command cannot name a library elsewhere); the library exports the loader's entry points and
// its createInstance makes the prototype. Failures are messages, never crashes.
#pragma once

#include "drawitem/src/plotitem.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace kelvor {
class IParse;
}

namespace kelvorxd {

class PlotItemRange;

class PlotItemRegistry {
public:
    // The major version plug-in libraries must carry.
    static constexpr uint32_t pluginMajor = 9;

    PlotItemRegistry();
    ~PlotItemRegistry();
    PlotItemRegistry(const PlotItemRegistry&) = delete;
    PlotItemRegistry& operator=(const PlotItemRegistry&) = delete;

    static PlotItemRegistry* global_;
    static PlotItemRegistry* instance();

    // Takes ownership; a prototype of the same plug-in name is replaced.
    void add(PlotItem* prototype);
    const PlotItem* find(const QString& key) const;
    // Reads the type keyword (abbreviated as keyword tables allow) and answers a clone that has
    // read the words after it, or null when no type matches. A bad or unknown word after the
    // keyword raises the parser's error.
    PlotItem* createFromParse(QObject* parent, const kelvor::IParse& parse) const;
    // The tree entries in registration order.
    QList<PlotItem::Entry2> getTreeNames2() const;
    int size() const { return int(prototypes_.size()); }

    // The filter items by range type (not owned).
    void registerFilterPlotItem(PlotItemRange* item, uint32_t type);
    PlotItemRange* getFilterPlotItem(uint32_t type) const;
    // The prototypes of model object types' items, by plug-in name (exact, case-sensitive),
    // kept apart from the plot-pane types (neither find nor createFromParse reaches them).
    // Takes ownership; one of a plug-in name already held replaces that one.
    void addModelPlotItem(PlotItem* prototype);
    const PlotItem* getModelPlotItem(const QString& id) const;

    // The prototype the plug-in made (now registered) and a message; a failure gives null and
    // the reason.
    QPair<const PlotItem*, QString> loadPlugin(const QString& name, uint32_t minor, bool replace);
    // Loads every plot-item plug-in of the folder; one message per library, "W" first for a
    // warning.
    QStringList loadAllPlugins();
    // The folder searched; the loader's library folder unless a test set another.
    static QString pluginFolder();
    static void setPluginFolder(const QString& folder);

private:
    std::vector<PlotItem*> prototypes_;
    QMap<uint32_t, PlotItemRange*> filters_;
    std::vector<PlotItem*> modelItems_;
};

} // namespace kelvorxd
