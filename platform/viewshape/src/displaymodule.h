// DisplayModule: the base of program modules that own displays (plots, the model pane): the
// last display the user worked in, and the saved views by name. ViewControls: the view's
// cursors.
#pragma once

#include "viewgrund/src/guimodule.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QCursor>

namespace kelvorxd {

class Display;
class View;

class DisplayModule : public kelvor::GuiModule {
    Q_OBJECT
public:
    explicit DisplayModule(QObject* parent = nullptr);
    ~DisplayModule() override;

    virtual Display* lastActiveDisplay() const;
    void setLastActiveDisplay(Display* display);

    // The saved views, by name (owned by the module).
    const QMap<QString, View*>& getViewStats() const { return views_; }
    // Saves a copy of view under name (replacing one of that name).
    void addViewStat(const QString& name, const View& view);
    bool removeViewStat(const QString& name);
    void clearViewStats(bool notify);

Q_SIGNALS:
    void viewStatsChanged();

private:
    QPointer<Display> lastActive_;
    QMap<QString, View*> views_;
};

class ViewControls {
public:
    // The cursor of a view with nothing under way.
    static QCursor getPlainCursor() { return QCursor(Qt::ArrowCursor); }
};

} // namespace kelvorxd
