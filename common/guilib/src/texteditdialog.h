// TextEditDialog: a modal dialog for a multi-line plain text (the new-file header). The text
// is shown and returned as plain text, so markup such as "<b>" stays as typed; long lines are
// not wrapped. OK and Cancel act when pressed.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QTextEdit>

#include <functional>

namespace kelvorxd {

class TextEditDialog : public QDialog {
    Q_OBJECT
public:
    TextEditDialog(const QString& message, const QString& text, QWidget* parent = nullptr);

    // Runs the dialog; the edited text after OK, text itself otherwise.
    static QString show(const QString& mess, const QString& text, QWidget* parent);
    const QString& text() const { return copytext_; }
    QTextEdit* textEdit() { return &textEdit_; }

    // Test seam: runs the dialog instead of exec.
    static std::function<void(TextEditDialog*)> runner_;

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    QString copytext_;
    QTextEdit textEdit_;
};

} // namespace kelvorxd
