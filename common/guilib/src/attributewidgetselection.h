// AttributeWidgetSelection: a panel that lists sources (one sub-panel with a plus button each)
// and a field for an ID typed by hand with the panel's own plus; a plus emits selected with
// the source's ID. AttributeWidgetHistory and AttributeWidgetTable fill it from the engine's
// history or table list and follow the list's change notice while they live.
#pragma once

#include "viewframe/src/attributewidget.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QLineEdit;

namespace kelvorxd {

class AttributeWidgetSelection : public AttributeWidget {
    Q_OBJECT
public:
    AttributeWidgetSelection(const QString& caption, QWidget* parent = nullptr);

    // Deletes every listed source.
    void clearItems();
    // A sub-panel titled id showing label, whose plus selects id.
    void addItem(const QString& label, const QString& id);
    QLineEdit* idField() const { return gen_id_; }

public Q_SLOTS:
    // A negative index: the typed ID; else the ID of the source at index (none: nothing).
    void itemSelected(int index);

Q_SIGNALS:
    void selected(const QString& id);

private:
    QLineEdit* gen_id_ = nullptr;
};

class AttributeWidgetHistory : public AttributeWidgetSelection {
    Q_OBJECT
public:
    explicit AttributeWidgetHistory(QWidget* parent = nullptr);
public Q_SLOTS:
    void regenerateList();

private:
    bool connected_ = false;
};

class AttributeWidgetTable : public AttributeWidgetSelection {
    Q_OBJECT
public:
    explicit AttributeWidgetTable(QWidget* parent = nullptr);
public Q_SLOTS:
    void regenerateList();

private:
    bool connected_ = false;
};

} // namespace kelvorxd
