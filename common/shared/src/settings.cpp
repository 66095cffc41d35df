// shared::Settings over QSettings (the native format of the platform).
#include "shared/src/settings.h"

#include <QtCore/QSettings>

#include <algorithm>
#include <mutex>

namespace shared {

namespace {
// Guards the two global names while setBase replaces them and the constructors copy them. As a
// function-local static it is built on first use.
std::mutex& baseMutex()
{
    static std::mutex m;
    return m;
}

QString q(const std::string& s)
{
    // The length is passed explicitly, so a zero byte inside the text does not cut it short.
    return QString::fromUtf8(s.data(), int(s.size()));
}

std::string s(const QString& q)
{
    // The byte array needs a name: constData() points into it and must stay valid while the string
    // is copied.
    const QByteArray b = q.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}
} // namespace

std::string Settings::globalOrganization_ = "Kelvor";
// Until setBase: the three-dimensional build's store (KELVOR_DEFAULT_APPLICATION, the 3D engine
// key, set by the build).
std::string Settings::globalApplication_ = KELVOR_DEFAULT_APPLICATION;

// Takes copies, so a later setBase does not move an existing handle to another store.
Settings::Settings(const std::string& location) : location_(location)
{
    std::lock_guard<std::mutex> lock(baseMutex());
    organization_ = globalOrganization_;
    application_ = globalApplication_;
}

Settings::Settings(const std::string& location, const std::string& organization,
                   const std::string& application, Console console)
    : location_(location), organization_(organization), application_(application), console_(console)
{
    // Each name is filled in on its own: a handle given only an application gets the global
    // organisation with that application.
    std::lock_guard<std::mutex> lock(baseMutex());
    if (organization_.empty())
        organization_ = globalOrganization_;
    if (application_.empty())
        application_ = globalApplication_;
}

// Both names change under one lock, so a handle constructed at the same time gets a matching pair,
// not one old and one new name.
void Settings::setBase(const std::string& organization, const std::string& application)
{
    std::lock_guard<std::mutex> lock(baseMutex());
    globalOrganization_ = organization;
    globalApplication_ = application;
}

// Returns the static itself, so a kept reference shows the value of the next setBase; copy it to
// hold on to the present one.
const std::string& Settings::globalOrganization()
{
    return globalOrganization_;
}

const std::string& Settings::globalApplication()
{
    return globalApplication_;
}

namespace {
// A store opened at the handle's location group.
class Store {
public:
    // With an empty location no group is opened and keys sit at the top of the store. In
    // UserScope, QSettings falls back to system-wide keys when reading, so a User handle can
    // return a value stored only for the machine, while its writes go to the user's store.
    Store(const std::string& organization, const std::string& application, Settings::Area area,
          const std::string& location)
        : settings_(area == Settings::Machine ? QSettings::SystemScope : QSettings::UserScope,
                    q(organization), q(application))
    {
        if (!location.empty())
            settings_.beginGroup(q(location));
    }
    QSettings* operator->() { return &settings_; }

private:
    // Lives for one call of a Settings method; its destructor writes out pending changes.
    QSettings settings_;
};
} // namespace

StringList Settings::allNames() const
{
    Store store(organization_, application_, area_, location_);
    QStringList keys = store->allKeys();
    // The sort is case-sensitive, so "Zoom" comes before "angle".
    keys.sort();
    StringList out;
    for (const QString& k : keys)
        out.push_back(s(k));
    return out;
}

bool Settings::contains(const std::string& group, const std::string& name) const
{
    Store store(organization_, application_, area_, location_);
    // The key is relative to the opened group: location "Main", group "View" and name "Zoom" look
    // up "Main/View/Zoom".
    const QString key = group.empty() ? q(name) : q(group) + "/" + q(name);
    return store->contains(key);
}

int32_t Settings::readInt(const std::string& name, int32_t defaultValue) const
{
    Store store(organization_, application_, area_, location_);
    // No default is passed, so a missing key shows up as an invalid QVariant.
    const QVariant v = store->value(q(name));
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // Numbers kept as text convert as well: "42" gives 42, while "abc" or "3000000000" clears ok
    // and yields the default.
    const int r = v.toInt(&ok);
    return ok ? int32_t(r) : defaultValue;
}

void Settings::storeInt(const std::string& name, int32_t value)
{
    Store store(organization_, application_, area_, location_);
    store->setValue(q(name), int(value));
}

std::string Settings::readString(const std::string& name, const std::string& defaultValue) const
{
    Store store(organization_, application_, area_, location_);
    const QVariant v = store->value(q(name));
    if (!v.isValid())
        return defaultValue;
    // A stored empty string is returned as it is, not replaced by the default, and a number from
    // storeInt comes back as its decimal text.
    return s(v.toString());
}

void Settings::storeString(const std::string& name, const std::string& value)
{
    Store store(organization_, application_, area_, location_);
    store->setValue(q(name), q(value));
}

} // namespace shared
