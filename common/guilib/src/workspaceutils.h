// The workspace's set functions: find a set module by name, find or create its page among the
// tiles, keep the open and closed state of set entries in the project's set lists, start a new
// set; and the one-time note on how sets are saved.
#pragma once

#include "viewgrund/src/filelistmodel.h"

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

namespace kelvor {
class GuiModule;
class IPage;
class KelvorDockWidget;
} // namespace kelvor

namespace kelvorxd {

class TiledViewer;

struct WorkspaceUtils {
    // The first module of the module list whose registered name contains `name` (the same
    // case), or null.
    static kelvor::GuiModule* getGuiModule(const QString& name);
    // The entry of a full name (set-type magic and set name) in its set list, when listed.
    static void setSetState(const QString& fullName, kelvor::FileData::State state);
    // Every entry of the magic's set list that starts with the magic.
    static void setSetStateStarting(const QString& magic, kelvor::FileData::State state);
    // The entry of the set a page shows (its type's magic and its tab name).
    static void setSetState(const kelvor::IPage* page, kelvor::FileData::State state);
    // The page of the module's page type that the viewer's traversal meets last; null for
    // page type 0. Not reentrant.
    static kelvor::IPage* findPageOfType(kelvor::GuiModule* module, TiledViewer* viewer);
    // The found page (false) or a new one of the module (true).
    static QPair<kelvor::IPage*, bool> findOrCreatePageOfType(kelvor::GuiModule* module,
                                                             TiledViewer* viewer);
    // Starts a new set of the named module: the module asks for the name; the note shows
    // when it is due; the new set is the only open one of its type. The dock of the module's
    // page, or null (no module, or the name was cancelled).
    static kelvor::KelvorDockWidget* openNewOne(TiledViewer* viewer, const QString& moduleName);
};

// The note shown when a new set is started, until "Do not show this again" is ticked; deleted
// when it finishes.
class SetWarningDialog : public QDialog {
    Q_OBJECT
public:
    explicit SetWarningDialog(QWidget* parent);
    // Stores "set warning" (group "New Main Window 2") as the negation of the tick.
    ~SetWarningDialog() override;
    // Whether the note is due: true when the setting is absent.
    static bool showSetWarning();
    // The note's text in this build.
    static QString noteText();

private:
    bool turnOff_ = false;
};

} // namespace kelvorxd
