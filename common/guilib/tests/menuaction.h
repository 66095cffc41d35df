// Finds the action of a tile menu by its payload (the action's data), opening every submenu on
// the way as showing it would (their aboutToShow fills them); null when no action carries it.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace kelvorxd::test {

inline QAction* findMenuAction(QMenu* menu, const QString& payload)
{
    if (!menu)
        return nullptr;
    Q_EMIT menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = findMenuAction(a->menu(), payload))
                return found;
        } else if (a->data().toString() == payload) {
            return a;
        }
    }
    return nullptr;
}

} // namespace kelvorxd::test
