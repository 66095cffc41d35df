/*
 * Holds the plot-item prototypes and makes new items by cloning them. Built-in types, plug-ins and
 * model items all enter through addOrReplace, which keeps one prototype per plug-in name in each
 * list. createFromParse picks a prototype by keyword and lets its clone read the remaining words,
 * while loadPlugin turns a library into a further prototype. Filter items are kept in a separate
 * map by range type and stay the property of whoever registered them.
 */
#include "drawitem/src/plotitemregistry.h"

#include "drawitem/src/plotitemaxes.h"

#include "loader/include/dynamic.h"

#include "base/src/baseexception.h"
#include "kernel/interface/iparse.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <memory>

namespace kelvorxd {

PlotItemRegistry* PlotItemRegistry::global_ = nullptr;

namespace {
QString& registryFolderOverride()
{
    static QString folder;
    return folder;
}

// Takes ownership of prototype: it replaces the one of the same plug-in name, else is appended.
void addOrReplace(std::vector<PlotItem*>& list, PlotItem* prototype, Qt::CaseSensitivity cs)
{
    if (!prototype)
        return;
    // The loop variable is a reference to the stored pointer, so a replacement takes over the old
    // slot and the registration order holds. The old prototype is deleted, which ends the life of
    // pointers that find gave out for it.
    for (PlotItem*& p : list) {
        if (p->getPluginName().compare(prototype->getPluginName(), cs) == 0) {
            // Adding a prototype that is already held must not delete it, since the same pointer
            // is stored again.
            if (p != prototype)
                delete p;
            p = prototype;
            return;
        }
    }
    list.push_back(prototype);
}
} // namespace

PlotItemRegistry::PlotItemRegistry() = default;

// The items in filters_ are left alone because the registry does not own them.
PlotItemRegistry::~PlotItemRegistry()
{
    for (PlotItem* p : prototypes_)
        delete p;
    for (PlotItem* p : modelItems_)
        delete p;
    // Destroying some other registry must leave the shared one reachable.
    if (global_ == this)
        global_ = nullptr;
}

PlotItemRegistry* PlotItemRegistry::instance()
{
    if (!global_) {
        global_ = new PlotItemRegistry;
        global_->add(new PlotItemAxes);
    }
    return global_;
}

void PlotItemRegistry::add(PlotItem* prototype) { addOrReplace(prototypes_, prototype, Qt::CaseInsensitive); }

const PlotItem* PlotItemRegistry::find(const QString& key) const
{
    for (const PlotItem* p : prototypes_) {
        if (p->getKeyword().compare(key, Qt::CaseInsensitive) == 0 ||
            p->getPluginName().compare(key, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

PlotItem* PlotItemRegistry::createFromParse(QObject* parent, const kelvor::IParse& par) const
{
    using kelvor::IParse;
    QStringList keywords;
    for (const PlotItem* p : prototypes_)
        keywords << p->getKeyword();
    // The keyword list follows the order of prototypes_, and the result counts from 1 with 0 for
    // no match: if "axes" was registered first, it gives entry 1 and so prototypes_[0]. Changing
    // the order in one place only would clone the wrong type.
    const uint32_t entry = par.keywordTestEnum(keywords.join(QLatin1Char(',')).toStdString());
    if (entry == 0 || entry > prototypes_.size())
        return nullptr;
    const PlotItem* prototype = prototypes_[entry - 1];
    // The clone has no parent while it reads its words, so if checkError throws, the unique_ptr
    // deletes the half-read item and the caller's tree is untouched. The parent is set only once
    // all tokens are read.
    std::unique_ptr<PlotItem> item(prototype->safeClone(nullptr, prototype->getType()));
    if (!item)
        return nullptr;
    while (par.isToken()) {
        if (!item->modify(par))
            par.checkError(IParse::rcExtra);
    }
    item->setParent(parent);
    return item.release();
}

QList<PlotItem::Entry2> PlotItemRegistry::getTreeNames2() const
{
    QList<PlotItem::Entry2> out;
    for (const PlotItem* p : prototypes_)
        out << p->treeEntry();
    return out;
}

void PlotItemRegistry::registerFilterPlotItem(PlotItemRange* item, uint32_t type) { filters_[type] = item; }

PlotItemRange* PlotItemRegistry::getFilterPlotItem(uint32_t type) const { return filters_.value(type, nullptr); }

void PlotItemRegistry::addModelPlotItem(PlotItem* prototype)
{
    addOrReplace(modelItems_, prototype, Qt::CaseSensitive);
}

const PlotItem* PlotItemRegistry::getModelPlotItem(const QString& id) const
{
    for (const PlotItem* p : modelItems_)
        if (p->getPluginName() == id)
            return p;
    return nullptr;
}

QString PlotItemRegistry::pluginFolder()
{
    // Setting an empty folder brings back the loader's library directory.
    return registryFolderOverride().isEmpty() ? dynamic::libraryDirectory() : registryFolderOverride();
}

void PlotItemRegistry::setPluginFolder(const QString& folder) { registryFolderOverride() = folder; }

QPair<const PlotItem*, QString> PlotItemRegistry::loadPlugin(const QString& name, uint32_t minor, bool replace)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The name is checked before it becomes part of a path, so separators and dots are refused
    // here.
    if (!plain.match(name).hasMatch())
        return {nullptr, QStringLiteral("\"%1\" is not the name of a plot item plug-in.").arg(name)};
    const QString kind = QStringLiteral("plotitem%1d").arg(KELVOR_DIM);
    const QString file =
        QDir(pluginFolder()).filePath(dynamic::expandPattern(name, kind, pluginMajor));
    const QFileInfo info(file);
    if (!info.isFile())
        return {nullptr, QStringLiteral("The plot item plug-in %1 was not found (%2).").arg(name, file)};
    try {
        const dynamic::LibInfo lib = dynamic::createInstance(info, name, pluginMajor, minor, QString());
        auto* prototype = static_cast<PlotItem*>(lib.object_);
        // The plug-in's own name is known only after its object exists, so the clash test comes
        // after loading. Without replace, the newcomer is deleted and the registered prototype
        // stays.
        if (!replace && find(prototype->getPluginName())) {
            const QString message =
                QStringLiteral("The plot item %1 is already registered.").arg(prototype->getPluginName());
            delete prototype;
            return {nullptr, message};
        }
        add(prototype);
        return {prototype, QStringLiteral("Loaded plot item plug-in %1 (%2).").arg(name, lib.file_)};
    } catch (const std::exception& e) {
        return {nullptr, QStringLiteral("The plot item plug-in %1 could not be loaded: %2").arg(name,
                                                                                      QString::fromUtf8(e.what()))};
    }
}

QStringList PlotItemRegistry::loadAllPlugins()
{
    // The major version is padded to three digits: 9 in a 3D build gives "plotitem3d009.so".
    const QString suffix = QStringLiteral("plotitem%1d%2.so").arg(KELVOR_DIM).arg(pluginMajor, 3, 10, QLatin1Char('0'));
    QStringList messages;
    const QStringList files = QDir(pluginFolder()).entryList({QStringLiteral("lib*") + suffix}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        // Cuts off "lib" and the suffix: "libfooplotitem3d009.so" has 22 characters, less 3 and 16
        // leaves the 3 of "foo".
        const QString name = f.mid(3, f.size() - 3 - suffix.size());
        // Replacement is on and files come sorted by name, so when two libraries make the same
        // plug-in name the later file wins. A failure only adds its message, and the loop goes on.
        const auto [item, message] = loadPlugin(name, 0, true);
        messages << (item ? message : QStringLiteral("W") + message);
    }
    return messages;
}

} // namespace kelvorxd
