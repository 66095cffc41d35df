// PluginList<T>: the objects of one kind of plug-in, each filed under its name with the version
// and the library file it came from; loads plug-in libraries by name through the dynamic
// loader, refusing a file or a name that is already loaded.
//
// T must have the virtual operations getPluginName() const (the key, a QString) and destroy()
// (ends the object; the list never deletes one itself). The list owns its objects.
#pragma once

#include "base/src/build.h"
#include "base/src/istring.h"
#include "loader/include/dynamic.h"
#include "shared/src/pluginlistbase.h"
#include "shared/src/qstringciless.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace kelvor {

template <typename V> using QStringMap = std::map<QString, V, QStringCILess2>;

template <typename T> class PluginList : public PluginListBase {
public:
    struct PluginInfo {
        PluginInfo(T* object, bool plugin, std::uint32_t version, const IString& file)
            : object_(object), plugin_(plugin), version_(version), file_(file)
        {
        }
        T* object_;
        bool plugin_;           // loaded on request (a load command), not by start-up
        std::uint32_t version_; // as the loader reported it
        IString file_;
    };
    using PluginMap = QStringMap<PluginInfo>;
    using const_iterator = typename PluginMap::const_iterator;

    PluginList(std::uint32_t majorVersion, const IString& prefix, bool user, bool ui)
        : PluginListBase(majorVersion, prefix, user, ui)
    {
    }

    // Destroys every object in name order.
    ~PluginList() override { destroyAll(); }

    // Destroys every object in name order and removes the entries; announces nothing and
    // leaves getLastLoaded() as it is.
    void clear() override { destroyAll(); }

    std::uint64_t size() const override { return map_.size(); }

    // The names in case-insensitive order; with pluginsOnly only those loaded on request.
    QStringList allNames(bool pluginsOnly) const override
    {
        QStringList names;
        for (const auto& [name, info] : map_) {
            if (!pluginsOnly || info.plugin_)
                names.append(name);
        }
        return names;
    }

    // False when no entry has the name.
    bool plugin(const IString& name) const override
    {
        const auto it = map_.find(toQString(name));
        return it != map_.end() && it->second.plugin_;
    }

    // 0 when no entry has the name.
    std::uint32_t version(const QString& name) const override
    {
        const auto it = map_.find(name);
        return it == map_.end() ? 0 : it->second.version_;
    }

    // The text "false" when no entry has the name.
    QString file(const QString& name) const override
    {
        const auto it = map_.find(name);
        return it == map_.end() ? QStringLiteral("false") : toQString(it->second.file_);
    }

    std::tuple<void*, std::string, bool>
    loadObject(const IString& name, std::uint32_t minMinorVersion, bool plugin) override
    {
        auto [object, message, already] = load(name, minMinorVersion, plugin);
        return {static_cast<void*>(object), std::move(message), already};
    }

    // The file of the last load that created an object; empty after a load that failed.
    QString getLastLoaded() const override { return lastLoaded_; }

    // Files t under its name and announces the name; returns t. When the name is taken
    // (compared without regard to case) t is destroyed and the result is null. Null t: null.
    virtual T* add(T* t, std::uint32_t version, const QString& sourceFile, bool plugin)
    {
        if (!t)
            return nullptr;
        const QString name = t->getPluginName();
        if (map_.find(name) != map_.end()) {
            t->destroy();
            return nullptr;
        }
        try {
            map_.emplace(name, PluginInfo(t, plugin, version, IString(tostring(sourceFile))));
        } catch (...) {
            t->destroy();
            throw;
        }
        nameSignal_(name);
        return t;
    }

    // Removes the entry with t's name, whichever object it holds, and returns t; null when no
    // entry has the name. Destroys nothing, announces nothing.
    virtual T* take(T* t)
    {
        if (!t)
            return nullptr;
        const auto it = map_.find(t->getPluginName());
        if (it == map_.end())
            return nullptr;
        map_.erase(it);
        return t;
    }

    // take(t), then destroys what it returned; whether it did.
    virtual bool remove(T* t)
    {
        T* taken = take(t);
        if (!taken)
            return false;
        taken->destroy();
        return true;
    }

    // Loads the library for `name` (expandPattern(name, prefix, majorVersion)) and files its
    // object. Returns (object or null, message, already-loaded flag):
    // - "<prefix> plugin file <file> already loaded." and the flag when an entry's library
    //   has the same bare file name (any case); the loader is not called;
    // - "<prefix> plugin <Name> loaded." with the object;
    // - "<prefix> plugin <Name> already loaded." and the flag when the name is taken (the new
    //   object is destroyed);
    // - the loader's error text ("Unknown" if it has none) when loading failed; the list is
    //   unchanged and getLastLoaded() is empty.
    virtual std::tuple<T*, std::string, bool> load(const IString& name,
                                                   std::uint32_t minMinorVersion, bool plugin)
    {
        std::tuple<T*, std::string, bool> result{nullptr, std::string(), false};
        try {
            const QString file =
                dynamic::expandPattern(toQString(name), toQString(prefix()), majorVersion());
            lastLoaded_.clear();
            if (!findByFileName(file)) {
                result = {nullptr, build("{} plugin file {} already loaded.", prefix(), file),
                          true};
                return result;
            }
            const dynamic::LibInfo info = dynamic::createInstance(
                QFileInfo(file), toQString(prefix()), majorVersion(), minMinorVersion, QString());
            T* object = static_cast<T*>(info.object_);
            QString pluginName;
            try {
                pluginName = object->getPluginName();
            } catch (...) {
                object->destroy();
                throw;
            }
            if (add(object, info.version_, info.file_, plugin) == object)
                result = {object, build("{} plugin {} loaded.", prefix(), pluginName), false};
            else
                result = {nullptr, build("{} plugin {} already loaded.", prefix(), pluginName),
                          true};
            lastLoaded_ = file;
        } catch (const std::exception& e) {
            const std::string text = e.what();
            result = {nullptr, text.empty() ? std::string("Unknown") : text, false};
        }
        return result;
    }

    // True when NO entry's library file has the bare file name of `file` (compared without
    // regard to case): true means the file is not loaded yet. True for an empty list.
    virtual bool findByFileName(const QString& file) const
    {
        const QString target = QFileInfo(file).fileName();
        for (const auto& entry : map_) {
            const QString loaded = QFileInfo(toQString(entry.second.file_)).fileName();
            if (QString::compare(target, loaded, Qt::CaseInsensitive) == 0)
                return false;
        }
        return true;
    }

    // The object filed under name (any case), or null.
    T* find(const QString& name) const
    {
        const auto it = map_.find(name);
        return it == map_.end() ? nullptr : it->second.object_;
    }

    // The entries in name order.
    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }

private:
    void destroyAll() noexcept
    {
        PluginMap gone;
        gone.swap(map_);
        for (auto& entry : gone)
            entry.second.object_->destroy();
    }

    PluginMap map_;
    QString lastLoaded_;
};

} // namespace kelvor
