// RenamePlotDialog: asks for a plot name. The caller runs it modally and reads name() after an
// accepted exec(); whether the name is free is the caller's question. An empty title gives
// "Renaming plot '<name>'".
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QLineEdit;

namespace kelvorxd {

class RenamePlotDialog : public QDialog {
    Q_OBJECT
public:
    // name: the current (or proposed) name, shown in the label and filled into the field with
    // all of it selected.
    RenamePlotDialog(const QString& name, const QString& title, QWidget* parent);

    // The accepted name; empty until the dialog is accepted.
    const QString& name() const { return name_; }

public Q_SLOTS:
    // An empty field is refused with a warning ("Please enter a new plot name.") and the
    // dialog stays open, its name unchanged.
    void accept() override;
    // Closes the dialog; the name stays what it was.
    void reject() override;

private:
    QString name_;
    QLineEdit* textField_ = nullptr;
};

} // namespace kelvorxd
