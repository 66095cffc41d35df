// Test fixture: while a SettingsRedirect lives, every QSettings store (user and machine area,
// native and ini format) is kept in a fresh temporary folder, so no test reads or changes the
// user's real settings. Make one per test (or per test suite) before any settings are used.
#pragma once

#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <stdexcept>

namespace shared::test {

class SettingsRedirect {
public:
    SettingsRedirect()
    {
        if (!dir_.isValid())
            throw std::runtime_error("SettingsRedirect: no temporary folder");
        apply(dir_.path());
    }
    // Points the stores at a folder that lives until the end of the process, never back at the
    // user's own.
    ~SettingsRedirect() { apply(fallback()); }
    SettingsRedirect(const SettingsRedirect&) = delete;
    SettingsRedirect& operator=(const SettingsRedirect&) = delete;

    QString path() const { return dir_.path(); }

private:
    static void apply(const QString& folder)
    {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, folder + "/user");
            QSettings::setPath(format, QSettings::SystemScope, folder + "/machine");
        }
    }
    static QString fallback()
    {
        static QTemporaryDir dir;
        return dir.path();
    }

    QTemporaryDir dir_;
};

} // namespace shared::test
