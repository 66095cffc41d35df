// The engine's prompt request as a modal box: the message with the warning icon and one push
// button per option, each with its keyboard mnemonic; the answer is the chosen option's number.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <cstdint>

namespace kelvorxd {

// A push button that reports its number when clicked.
class IDPushButton : public QPushButton {
    Q_OBJECT
public:
    IDPushButton(const QString& text, uint32_t id, QWidget* parent);

    uint32_t id() const { return id_; }

Q_SIGNALS:
    void clicked(int id);

private Q_SLOTS:
    void onClick();

private:
    uint32_t id_;
};

class PromptDialog : public QDialog {
    Q_OBJECT
public:
    // options: comma-separated, empty parts kept; keys: the mnemonic character of each option
    // by position (an option beyond the keys gets none); the button numbered ok is the
    // auto-default one.
    PromptDialog(const QString& message, const QString& options, const QString& keys, uint32_t ok,
                 uint32_t cancel, QWidget* parent);

    // Runs the box modally. A click answers the number of the button (1 for the first option);
    // closing the box without one (Escape, the window's close button) answers cancel.
    static uint32_t prompt(const QString& mess, const QString& op, const QString& keys, uint32_t ok,
                           uint32_t cancel, QWidget* parent);

    // The button label of an option: every "&" doubled, and "&" before every character equal to
    // key in upper case (none when key is null).
    static QString buttonLabel(const QString& option, QChar key);
};

} // namespace kelvorxd
