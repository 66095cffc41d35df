// The program's tool buttons. KelvorToolButton: an auto-raised tool button that announces
// changes of its enabled state (buttonEnabled), so that copies in other tool bars can follow
// it. LocalGlobalToolButton: a button with one picture for the active and one for the normal
// mode; a copy made for another tool bar follows its page's button.
#pragma once

#include <QtWidgets/QToolButton>

namespace kelvor {

class KelvorToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit KelvorToolButton(QWidget* parent = nullptr);

Q_SIGNALS:
    void buttonEnabled(bool enabled);

protected:
    void changeEvent(QEvent* event) override;
};

class LocalGlobalToolButton : public KelvorToolButton {
    Q_OBJECT
public:
    explicit LocalGlobalToolButton(QWidget* parent = nullptr);

    // The icon: activeFile for the active mode, normalFile for the normal mode (off state).
    void setIcons(const QString& activeFile, const QString& normalFile);
    // From now on the button is enabled exactly when the source is (now included).
    void follow(KelvorToolButton* source);
};

} // namespace kelvor
