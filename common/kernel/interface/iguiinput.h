// IGUIInput: requests from the engine that the program answers before it returns (notices,
// message and input boxes, project save and restore, the project's master data files).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor {

class IGUIInput {
public:
    virtual void notify(const QString& message) = 0;
    virtual void messageBox(const QString& title, const QString& message) = 0;
    // The text the user gives, starting from `text`; false when the request was cancelled.
    virtual bool inputBox(const QString& title, const QString& label, QString* text) = 0;
    // Empty when done; else why it failed. An empty path lets the program choose the file.
    virtual QString saveProject(const QString& path, bool isInteractive, bool isAutoSave) = 0;
    virtual QString restoreProject(const QString& path, bool isInteractive, const QString& doc) = 0;
    virtual QStringList getProjectMasterFileNames() = 0;
    virtual ~IGUIInput() = default;
};

} // namespace kelvor
