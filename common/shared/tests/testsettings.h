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
    // Points the stores where none can be made, never back at the user's own: what is written
    // after the redirect ends (by the application's settings written back at exit) is dropped
    // and leaves nothing on disk. A folder kept for that until the end of the process would be
    // removed before those late writes, which would make it again.
    ~SettingsRedirect() { apply(QStringLiteral("/dev/null/settings")); }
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
    QTemporaryDir dir_;
};

} // namespace shared::test
