// The cycling display: EmbeddedCycleOutput, the panel that shows the engine's progress while
// it cycles (a few description lines, a row of column headers, one or two rows of values and
// the determinism label), and DialogCycleOutput, the floating " Cycling Info" dialog around
// such a panel with Interrupt and Embed buttons. The console page feeds them (modes 0 to 4).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

#include <array>

class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace kelvorxd {

class TextOutput;

class EmbeddedCycleOutput : public QFrame {
    Q_OBJECT
public:
    // offerDialog: the panel has a button that asks for the floating dialog (makeDialog).
    // hideWhenIdle: the panel is hidden until cycling information arrives and hidden again by
    // mode 4; without it the panel always shows (the dialog's panel).
    EmbeddedCycleOutput(QWidget* parent, bool offerDialog, bool hideWhenIdle);

    // 0: description lines (notice font and colour; a new run: headers and values cleared),
    // 1: column headers, 2: values under them, 3: a second row of values, 4: hides the panel
    // (with hideWhenIdle). Other modes are ignored.
    void cycleOutput(uint mode, const QStringList& list);

    // What the panel shows, and how often each mode reached it (tests, benchmarks).
    QString infoText() const;
    QStringList headerTexts() const;
    QStringList valueTexts(int row) const;
    QString determinismText() const;
    bool determinismShown() const;
    int received(uint mode) const { return mode < received_.size() ? received_[mode] : 0; }
    QToolButton* dialogButton() const { return dialogButton_; }

public Q_SLOTS:
    void setFont(const QFont& font);
    void setNoticeFont(const QFont& font);
    void setNoticeColor(const QColor& color);
    void onDeterminismChanged(bool deterministic);
    void onUseDeterminismChanged(bool use);

Q_SIGNALS:
    void makeDialog();

private:
    // Makes at least n columns of header and value labels.
    void ensureColumns(int n);
    void updateDeterminism();
    void showContent();

    bool hideWhenIdle_;
    QLabel* info_ = nullptr;
    QLabel* determinism_ = nullptr;
    QToolButton* dialogButton_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QList<QLabel*> headers_;
    QList<QLabel*> values_[2];
    int headerCount_ = 0;
    bool secondRow_ = false;
    bool deterministic_ = true;
    bool useDeterminism_ = false;
    QFont font_;
    std::array<int, 5> received_{};
};

class DialogCycleOutput : public QDialog {
    Q_OBJECT
public:
    // Follows output's font (values and notices) and information colour. deterministic: the
    // engine's determinism flag at creation.
    DialogCycleOutput(QWidget* parent, TextOutput* output, bool deterministic);
    ~DialogCycleOutput() override;

    // Forwards to the panel.
    void cycleOutput(uint mode, const QStringList& list);
    EmbeddedCycleOutput* panel() const { return cycleOutput_; }
    QPushButton* interruptButton() const { return interrupt_; }
    QPushButton* embedButton() const { return embed_; }

    // The dialog's geometry, kept across dialogs and runs ("CycleDialogGeometry"): restored
    // when a dialog is made, stored when one goes.
    static QByteArray geometry_;

    // Closing the dialog (its close button, Escape) puts the display back into the console.
    void reject() override;

Q_SIGNALS:
    void makeEmbedded();

private:
    EmbeddedCycleOutput* cycleOutput_ = nullptr;
    QPushButton* interrupt_ = nullptr;
    QPushButton* embed_ = nullptr;
};

} // namespace kelvorxd
