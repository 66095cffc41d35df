// PluginListBase: the type-independent half of a plug-in list (PluginList<T>), through which
// the kernel loads, lists and replays plug-ins of any kind, and the program-wide registry of
// all plug-in lists.
#pragma once

#include "base/src/istring.h"
#include "shared/src/signal.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace kelvor {

class PluginListBase {
public:
    // Receives the message of each load that loadAll makes: failure is set when the load gave
    // no object for another reason than "already loaded". The text is finished and may hold
    // anything (file names, loader errors): pass it on as an argument, never as a pattern.
    using MessageHook = std::function<void(const IString& text, bool failure)>;

    // prefix: the kind of plug-in ("module3d"), majorVersion: the version its libraries must
    // have; user: the list's plug-ins are the user's (shown by the plug-in listing); ui: the
    // list belongs to the graphical program, not to the engine. Registers the list.
    PluginListBase(std::uint32_t majorVersion, const IString& prefix, bool user, bool ui);
    // Unregisters the list.
    virtual ~PluginListBase();
    PluginListBase(const PluginListBase&) = delete;
    PluginListBase& operator=(const PluginListBase&) = delete;

    virtual void clear() = 0;
    virtual std::uint64_t size() const = 0;
    virtual QStringList allNames(bool pluginsOnly) const = 0;
    virtual bool plugin(const IString& name) const = 0;
    virtual std::uint32_t version(const QString& name) const = 0;
    virtual QString file(const QString& name) const = 0;
    // (object or null, message, already-loaded flag) of loading `name` (a plug-in name or a
    // library file; see dynamic::expandPattern).
    virtual std::tuple<void*, std::string, bool>
    loadObject(const IString& name, std::uint32_t minMinorVersion, bool plugin) = 0;
    // The absolute paths of this kind's library files in directory (by the file-name rule,
    // "lib*" + prefix + three-digit major version + ".so"), sorted by name. An empty directory
    // means the folder of the engine and its plug-ins (dynamic::libraryDirectory()); a folder
    // that does not exist gives none.
    virtual QStringList findAll(const QString& directory) const;
    // Loads every file findAll(directory) gives, with minimum minor version 0 and the plugin
    // flag clear, and hands each load's message to the message hook. Returns the number of
    // objects filed.
    virtual std::uint32_t loadAll(const IString& directory);
    virtual QString getLastLoaded() const = 0;

    const IString& prefix() const noexcept { return prefix_; }
    std::uint32_t majorVersion() const noexcept { return majorVersion_; }
    bool user() const noexcept { return user_; }
    bool ui() const noexcept { return ui_; }

    // Emitted with the name of every object the list files.
    const shared::Signal<const QString&>& nameSignal() const noexcept { return nameSignal_; }

    // The registry. Lists register and unregister themselves; adding a list twice or removing
    // one that is not registered does nothing.
    static void addPluginList(PluginListBase* list);
    static void removePluginList(PluginListBase* list);
    // The registered lists of one side (ui false: the engine's, true: the program's), in
    // registration order; with userOnly only those whose user flag is set.
    static std::vector<PluginListBase*> getPlugins(bool ui, bool userOnly);

    // Where loadAll's messages go; an empty hook restores the default, which writes them to
    // standard error. Returns the previous hook.
    static MessageHook setMessageHook(MessageHook hook);

protected:
    shared::Signal<const QString&> nameSignal_;

private:
    IString prefix_;
    std::uint32_t majorVersion_;
    bool user_;
    bool ui_;
};

} // namespace kelvor
