// The editor module.
#include "guilib/src/editormodule.h"

#include "guilib/src/editorpage.h"
#include "guilib/src/highlightinfo.h"

#include "viewgrund/src/currentdirectory.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace kelvorxd {

namespace {

bool editorSetting(const char* key, bool fallback)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("editor"));
    return settings.value(QLatin1String(key), fallback).toBool();
}

} // namespace

EditorModule* EditorModule::global_ = nullptr;

EditorModule::EditorModule(QObject* parent) : GuiModule(parent)
{
    global_ = this;
    info_ = new HighlightInfo(this);
    info_->load();
}

EditorModule::~EditorModule()
{
    info_->store();
    if (global_ == this)
        global_ = nullptr;
}

bool EditorModule::getCutOrCopyLineAtCursor()
{
    return editorSetting("cut or copy at cursor", false);
}

bool EditorModule::getInlineHelpButtonEnabled()
{
    return editorSetting("inline help button", true);
}

bool EditorModule::getReplaceSlashes()
{
    return editorSetting("replace slashes", true);
}

QString EditorModule::getNewDataName()
{
    const QDir dir = kelvor::getCurrentDirectoryObject();
    for (int n = 1;; ++n) {
        const QString name = dir.absoluteFilePath(QStringLiteral("data%1.%2").arg(n).arg("dat"));
        if (!QFileInfo::exists(name))
            return name;
    }
}

EditorPage* EditorModule::getPageIfFileOpen(const QString& fullPath) const
{
    return EditorPage::isFileLoaded(fullPath);
}

} // namespace kelvorxd
