// shared::Settings: a handle on the persistent settings store (QSettings of the organisation
// and application), reading and storing values under one location (a group of keys).
//
// The organisation is "Kelvor"; the application is the build's engine key, the 3D one
// ("axkh7b379") until set. The engine object and the programs call
// Settings::useApplication(key) once at start-up, before any handle is made; handles made
// afterwards use it. Tests redirect the store with shared/tests/testsettings.h.
#pragma once

#include "base/src/istring.h"

#include <cstdint>
#include <string>

namespace shared {

class Settings {
public:
    enum Area { User = 0, Machine = 1 };
    // Recorded with the handle; it does not change where values are kept.
    enum Console { Use = 0, Normal = 1 };

    // The global organisation and application (setBase), in the user's area.
    explicit Settings(const std::string& location);
    // An empty organisation or application takes the global one.
    Settings(const std::string& location, const std::string& organization,
             const std::string& application, Console console);
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;
    ~Settings() = default;

    Area area() const { return area_; }
    // User: the user's own store; Machine: the store shared by every user of the machine.
    void area(Area a) { area_ = a; }
    Console console() const { return console_; }
    const std::string& location() const { return location_; }
    const std::string& organization() const { return organization_; }
    const std::string& application() const { return application_; }

    // Every key under the location, sub-groups included ("group/key"), sorted.
    StringList allNames() const;
    // Whether the key name exists under group within the location (an empty group: directly
    // under the location).
    bool contains(const std::string& group, const std::string& name) const;

    // The organisation and application of handles made afterwards.
    static void setBase(const std::string& organization, const std::string& application);
    // The application of handles made afterwards, under the global organisation ("Kelvor"):
    // the build's engine key, set by the engine object and the programs at start-up.
    static void useApplication(const std::string& application)
    {
        setBase(globalOrganization(), application);
    }
    static const std::string& globalOrganization();
    static const std::string& globalApplication();

    // A value that is missing or not a number of that kind gives the default.
    int32_t readInt(const std::string& name, int32_t defaultValue) const;
    void storeInt(const std::string& name, int32_t value);
    std::string readString(const std::string& name, const std::string& defaultValue) const;
    void storeString(const std::string& name, const std::string& value);

    template <typename T> T value(const std::string& name, const T& defaultValue) const;

private:
    std::string location_;
    std::string organization_;
    std::string application_;
    Area area_ = User;
    Console console_ = Normal;

    static std::string globalOrganization_;
    static std::string globalApplication_;
};

template <>
inline std::string Settings::value<std::string>(const std::string& name,
                                                const std::string& defaultValue) const
{
    return readString(name, defaultValue);
}

template <>
inline int32_t Settings::value<int32_t>(const std::string& name, const int32_t& defaultValue) const
{
    return readInt(name, defaultValue);
}

} // namespace shared
