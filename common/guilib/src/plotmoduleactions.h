// The plot module's two menu buttons of the context tool bar: icon-only push buttons that open
// the module's export menu and plot menu (held, not owned).
#pragma once

#include <QtWidgets/QWidgetAction>

class QMenu;

namespace kelvorxd {

class ExportToolAction : public QWidgetAction {
    Q_OBJECT
public:
    ExportToolAction(QMenu* exportMenu, QObject* parent);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QMenu* exportMenu_;
};

class FileToolAction : public QWidgetAction {
    Q_OBJECT
public:
    FileToolAction(QMenu* plotActionMenu, QObject* parent);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QMenu* plotActionMenu_;
};

} // namespace kelvorxd
