// The dynamic loader over dlopen/dlsym. Handles are deliberately never closed: objects, type
// information and static data of a plug-in must outlive every user of them.
#include "loader/include/dynamic.h"

#include "base/src/baseexception.h"
#include "base/src/istring.h"

#include <dlfcn.h>
#include <link.h>

#include <exception>
#include <string>

namespace dynamic {

namespace {

bool namesFile(const QString& pattern)
{
    return pattern.contains(QLatin1Char('/')) ||
           pattern.endsWith(QLatin1String(".so"), Qt::CaseInsensitive);
}

std::string lastDlError()
{
    const char* text = dlerror();
    return text ? std::string(text) : std::string("unknown reason");
}

// The entry point `symbol`, or Exception naming the library and the missing symbol.
void* entryPoint(void* handle, const char* symbol, const QString& path)
{
    dlerror();
    void* address = dlsym(handle, symbol);
    if (!address)
        throw Exception("Library \"{}\" is not a plug-in: it does not export {}.", path,
                        std::string(symbol));
    return address;
}

// The path the dynamic linker actually opened (a bare name resolved through the search path),
// made absolute.
QString openedPath(void* handle, const QString& requested)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return QFileInfo(QString::fromUtf8(map->l_name)).absoluteFilePath();
    return QFileInfo(requested).absoluteFilePath();
}

// Opens the library (never closed), or Exception with the reason.
void* openLibrary(const QString& path)
{
    if (path.isEmpty())
        throw Exception("No library file given.");
    // A bare name is looked for beside the loader first, by path: dlopen's own search would
    // depend on the run path of whichever object calls it (an interposed dlopen, as under a
    // sanitizer, has none).
    QString openPath = path;
    if (!path.contains(QLatin1Char('/'))) {
        const QString beside = libraryDirectory() + QLatin1Char('/') + path;
        if (!libraryDirectory().isEmpty() && QFileInfo::exists(beside))
            openPath = beside;
    }
    const QByteArray encoded = openPath.toUtf8();
    dlerror();
    void* handle = dlopen(encoded.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw Exception("Could not load library \"{}\": {}", path, lastDlError());
    return handle;
}

} // namespace

QString expandPattern(const QString& pattern, const QString& name, std::uint32_t version)
{
    if (!pattern.isEmpty() && namesFile(pattern))
        return pattern;
    const QString digits = QStringLiteral("%1").arg(version, 3, 10, QLatin1Char('0'));
    return QStringLiteral("lib") + pattern + name + digits + QStringLiteral(".so");
}

LibInfo createInstance(const QFileInfo& file, const QString& name, std::uint32_t major,
                       std::uint32_t minor, const QString& key)
{
    (void)key;
    const QString path = file.filePath();
    void* handle = openLibrary(path);

    auto getName = reinterpret_cast<GetNameFunc>(entryPoint(handle, "getName", path));
    auto getMajor = reinterpret_cast<GetVersionFunc>(entryPoint(handle, "getMajorVersion", path));
    auto getMinor = reinterpret_cast<GetVersionFunc>(entryPoint(handle, "getMinorVersion", path));
    auto create = reinterpret_cast<CreateInstanceFunc>(entryPoint(handle, "createInstance", path));

    const char* libName = getName();
    const QString kind = QString::fromUtf8(libName ? libName : "");
    if (!name.isEmpty() && kind != name)
        throw Exception("Library \"{}\" is a \"{}\" library, not \"{}\".", path, kind, name);
    const int libMajor = getMajor();
    const int libMinor = getMinor();
    if (libMajor < 0 || static_cast<std::uint32_t>(libMajor) != major)
        throw Exception("Library \"{}\" has major version {}; version {} is needed.", path,
                        libMajor, major);
    if (libMinor < 0 || static_cast<std::uint32_t>(libMinor) < minor)
        throw Exception("Library \"{}\" has version {}.{}; version {}.{} or later is needed.", path,
                        libMajor, libMinor, major, minor);

    void* object = nullptr;
    try {
        object = create();
    } catch (const std::exception& e) {
        throw Exception("Library \"{}\" could not create its object: {}", path,
                        std::string(e.what()));
    } catch (...) {
        throw Exception("Library \"{}\" could not create its object: unknown error.", path);
    }
    if (!object)
        throw Exception("Library \"{}\" could not create its object.", path);

    LibInfo info;
    info.object_ = object;
    info.version_ = static_cast<std::uint32_t>(libMinor);
    info.file_ = openedPath(handle, path);
    return info;
}

void* findFunction(const QFileInfo& file, const char* symbol)
{
    const QString path = file.filePath();
    void* handle = openLibrary(path);
    dlerror();
    void* address = dlsym(handle, symbol);
    if (!address)
        throw Exception("Library \"{}\" does not export {}.", path, std::string(symbol));
    return address;
}

QString libraryDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryDirectory), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromUtf8(info.dli_fname)).absolutePath();
}

} // namespace dynamic
