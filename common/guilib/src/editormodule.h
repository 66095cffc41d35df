// EditorModule: the GUI module "Editor", the one owner of the editors' shared highlight
// settings. So far the settings, the editor preferences the pages read and the lookup of a
// file's open page; the caches, actions and the project record come with the rest of the
// module.
#pragma once

#include "viewgrund/src/guimodule.h"

#include <QtCore/QList>

class HighlightInfo;
class QAction;

namespace kelvorxd {

class EditorPage;

class EditorModule : public kelvor::GuiModule {
    Q_OBJECT
public:
    // Creates the shared settings and loads them from the settings file.
    explicit EditorModule(QObject* parent = nullptr);
    // Stores the shared settings.
    ~EditorModule() override;

    QString getPluginName() const override { return QStringLiteral("Editor"); }
    static EditorModule* instance() { return global_; }

    // Preferences of group "editor": "cut or copy at cursor" (false), "inline help button"
    // (true), "replace slashes" (true).
    static bool getCutOrCopyLineAtCursor();
    static bool getInlineHelpButtonEnabled();
    static bool getReplaceSlashes();

    // The absolute path of the first "data<n>.dat" (n = 1, 2, ...) missing from the current
    // directory: the name a new data file is offered.
    static QString getNewDataName();

    // The page showing the file (exact cleaned absolute path), or null.
    EditorPage* getPageIfFileOpen(const QString& fullPath) const;

    // The actions of the text widget's context menu and the page's standard edit actions;
    // the module has none of its own yet.
    void getContextMenuActionList(QList<QAction*>* list) const { Q_UNUSED(list) }
    void getStandardEditActions(QList<QAction*>* list, bool includeUndoRedo) const
    {
        Q_UNUSED(list)
        Q_UNUSED(includeUndoRedo)
    }

public Q_SLOTS:
    // Fills a page's tool-bar action list (none yet).
    void onRequestActionList(QList<QAction*>* list) { Q_UNUSED(list) }

public:
    static EditorModule* global_;
    HighlightInfo* info_ = nullptr;
};

} // namespace kelvorxd
