// KelvorDialog: the program's frameless dialog base. Its own caption row holds the window icon,
// the title, "Reference" (hidden until a help page is set; opens the page), "Settings"
// (hidden; a derived dialog shows and connects it) and a close button. Derived dialogs add
// their rows to the content layout vlay_, and may add rows below it to mainLayout_.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelvor {

class KelvorDialog : public QDialog {
    Q_OBJECT
public:
    KelvorDialog(const QString& title, QWidget* parent);

    // Stores the help page and shows "Reference".
    void setHelp(const QString& page);
    QString getHelp() const { return help_; }
    QString getTitle() const;

protected:
    // Escape, like the close button, rejects the dialog (hides it); whoever made the dialog
    // owns and frees it.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

    QVBoxLayout* mainLayout_ = nullptr;
    QVBoxLayout* vlay_ = nullptr;
    QString help_;
    QToolButton* helpButton_ = nullptr;
    QToolButton* options_ = nullptr;
    QToolButton* closeButton_ = nullptr;

private:
    void onHelp();

    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
};

} // namespace kelvor
