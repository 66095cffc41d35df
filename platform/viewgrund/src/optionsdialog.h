// The program's options dialog: OptionsTab is one page of it, OptionsDialog shows the tabs and
// on OK hands each its accept, and OptionsDialogHook announces the main options dialog so
// that every module can add its tabs (connect its signal directly: the tabs must be in
// place before the dialog shows).
#pragma once

#include "viewgrund/src/kelvordialog.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>

#include <functional>

class QTabWidget;

namespace kelvor {

class IProgram;

class OptionsTab : public QWidget {
    Q_OBJECT
public:
    explicit OptionsTab(QWidget* parent = nullptr) : QWidget(parent) {}

    // Stores what the tab edits; called for every tab when the dialog is confirmed.
    virtual void accept(const IProgram* program) { Q_UNUSED(program) }
    virtual QString getName() const = 0;
    virtual QString getToolTip() const { return QString(); }
    virtual QString getIconActiveFilename() const { return QString(); }
    virtual QString getIconNormalFilename() const { return QString(); }
    // Called for every tab when the dialog is cancelled.
    virtual void reject() {}
};

class OptionsDialog : public KelvorDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent);

    // The dialog owns the tab.
    void addTab(OptionsTab* tab);
    QList<OptionsTab*> tabs() const { return tabs_; }

    // What OK hands the tabs; the product's application sets it (null without one).
    static std::function<const IProgram*()> programSource_;

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    QTabWidget* tabWidget_ = nullptr;
    QList<OptionsTab*> tabs_;
};

class OptionsDialogHook : public QObject {
    Q_OBJECT
public:
    explicit OptionsDialogHook(QObject* parent = nullptr);
    ~OptionsDialogHook() override;

    // The hook, null when there is none.
    static OptionsDialogHook* global_;

Q_SIGNALS:
    void optionsDialog(OptionsDialog* dialog);
};

} // namespace kelvor
