// PageSplitter: a page's main splitter, which remembers its sizes under a settings name and
// may hold a control panel that the page hides while docked. KelvorSplitter: the program's
// plain splitter (children never collapse, thin handles).
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QSplitter>

namespace kelvor {

class KelvorSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit KelvorSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    explicit KelvorSplitter(QWidget* parent = nullptr) : KelvorSplitter(Qt::Horizontal, parent) {}
};

class PageSplitter : public KelvorSplitter {
    Q_OBJECT
public:
    // The sizes are stored in the settings group "PageSplitter" under settingsName (none when
    // it is empty) whenever a handle moves, and read back by restoreSizes.
    PageSplitter(const QString& settingsName, QWidget* parent = nullptr);

    QString settingsName() const { return settingsName_; }
    // The control panel of the page, null when it has none (or it has been deleted).
    void setControlPanel(QWidget* panel);
    QWidget* getControlPanel() const { return controlPanel_; }
    // Applies the stored sizes; false when none are stored or they do not fit the children.
    bool restoreSizes();

private:
    void storeSizes();

    QString settingsName_;
    QPointer<QWidget> controlPanel_;
};

} // namespace kelvor
