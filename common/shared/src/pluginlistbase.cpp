// The plug-in list base and the registry of plug-in lists (one per process, in this library).
#include "shared/src/pluginlistbase.h"

#include "loader/include/dynamic.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace kelvor {

namespace {

// One lock guards both fields. The list pointers are borrowed: the constructor of a list enters
// it, its destructor takes it out, and nothing here deletes one.
struct Registry {
    std::mutex lock;
    std::vector<PluginListBase*> lists;
    PluginListBase::MessageHook hook;
};

// Never destroyed, so that a list that outlives static destruction can still unregister.
Registry& registry()
{
    // Built on the first call, so a list constructed during static initialization can already
    // register.
    static Registry* r = new Registry;
    return *r;
}

void sendMessage(const IString& text, bool failure)
{
    // The hook is copied under the lock but called after its release: the mutex is not recursive,
    // so a hook that calls setMessageHook or creates a list would otherwise deadlock.
    PluginListBase::MessageHook hook;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        hook = registry().hook;
    }
    if (hook) {
        hook(text, failure);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

PluginListBase::PluginListBase(std::uint32_t majorVersion, const IString& prefix, bool user,
                               bool ui)
    : prefix_(prefix), majorVersion_(majorVersion), user_(user), ui_(ui)
{
    addPluginList(this);
}

PluginListBase::~PluginListBase() { removePluginList(this); }

QStringList PluginListBase::findAll(const QString& directory) const
{
    const QString folder = directory.isEmpty() ? dynamic::libraryDirectory() : directory;
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    if (!dir.exists())
        return {};
    const QString filter =
        dynamic::expandPattern(QStringLiteral("*"), toQString(prefix_), majorVersion_);
    QStringList files;
    // Sorting by name fixes the load order, which decides which of two libraries with the same
    // plug-in name PluginList keeps: the first.
    const QFileInfoList found =
        dir.entryInfoList({filter}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QFileInfo& info : found)
        files.append(info.absoluteFilePath());
    return files;
}

std::uint32_t PluginListBase::loadAll(const IString& directory)
{
    std::uint32_t filed = 0;
    // A load that gives no object does not stop the loop. With one file loaded, one already loaded
    // and one broken, three messages go out, only the last marked as a failure, and the result is
    // 1.
    for (const QString& file : findAll(toQString(directory))) {
        auto [object, message, already] = loadObject(IString(tostring(file)), 0, false);
        if (object)
            ++filed;
        sendMessage(IString(message), !object && !already);
    }
    return filed;
}

void PluginListBase::addPluginList(PluginListBase* list)
{
    if (!list)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (std::find(r.lists.begin(), r.lists.end(), list) == r.lists.end())
        r.lists.push_back(list);
}

void PluginListBase::removePluginList(PluginListBase* list)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Keeps the remaining lists in registration order; for an unregistered list the erased range
    // is empty.
    r.lists.erase(std::remove(r.lists.begin(), r.lists.end(), list), r.lists.end());
}

// The result is a snapshot of plain pointers, and the lock is released on return, so the caller
// must not use a list after its destruction.
std::vector<PluginListBase*> PluginListBase::getPlugins(bool ui, bool userOnly)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<PluginListBase*> lists;
    for (PluginListBase* list : r.lists) {
        if (list->ui_ == ui && (!userOnly || list->user_))
            lists.push_back(list);
    }
    return lists;
}

PluginListBase::MessageHook PluginListBase::setMessageHook(MessageHook hook)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // After the swap the parameter holds the previous hook, which the caller can pass back later
    // to restore it.
    std::swap(r.hook, hook);
    return hook;
}

} // namespace kelvor
