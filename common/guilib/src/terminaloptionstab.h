// The console's pages of the options dialog. TerminalOptionsTab ("Console") edits how the
// console's output view draws its text (font, the four line colours, background, rows kept,
// wrapping) and how the console page treats messages (information and warnings shown, dialogs
// on errors and warnings, the warning level), with a live sample; ListOptionsTab edits the
// Listing pages' defaults and the console's list handling (move lists to a Listing tab, the
// line minimum, pagination). Both work on a copy: nothing reaches the page, the view or the
// defaults before accept, and accept applies nothing once the console page has gone.
#pragma once

#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kelvor {
class ColorButton;
}

namespace kelvorxd {

class TerminalPage;
class TerminalOptionsTab;

// The sample of the console options: the four kinds of line in the tab's font and colours.
class TerminalTabWidget : public QWidget {
    Q_OBJECT
public:
    explicit TerminalTabWidget(TerminalOptionsTab* tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TerminalOptionsTab* tp_ = nullptr;
};

class TerminalOptionsTab : public kelvor::OptionsTab {
    Q_OBJECT
public:
    TerminalOptionsTab(QWidget* parent, TerminalPage* page);

    void accept(const kelvor::IProgram* program) override;
    QString getName() const override { return QStringLiteral("Console"); }
    QString getToolTip() const override { return QStringLiteral("Console output options"); }
    QString getIconActiveFilename() const override
    {
        return QStringLiteral(":/Icons/button_commands.svg");
    }
    QString getIconNormalFilename() const override
    {
        return QStringLiteral(":/Icons/button_commands.svg");
    }

    // 1 when the copy wraps at the widget width, else 0.
    int lineWrapIndex() const;

    // The working copy.
    const QFont& font() const { return font_; }
    QColor color(int type) const { return colors_[size_t(type < 0 ? 0 : type > 3 ? 3 : type)]; }
    QColor background() const { return background_; }
    int rows() const { return rows_; }
    TerminalTabWidget* sample() const { return widget_; }

    // The font dialog selectFont opens (QFontDialog unless a test sets one): the font chosen,
    // or the given one when cancelled.
    using FontChooser = std::function<QFont(const QFont&, QWidget*)>;
    static FontChooser fontChooser_;

public Q_SLOTS:
    void selectFont();
    void setNormalColor(const QColor& color);
    void setNoticeColor(const QColor& color);
    void setWarningColor(const QColor& color);
    void setErrorColor(const QColor& color);
    void setBackground(const QColor& color);
    void setRows(int rows);
    void setLineWrap(int index);
    void setErrorDialog(bool on);
    void setWarningDialog(bool on);
    void setInformationOn(bool on);
    void setWarningOn(bool on);
    void setWarningLevel(int level);

Q_SIGNALS:
    // Whether the warning-level controls apply: warnings shown and a dialog on warnings.
    void warningLevelEnabled(bool enabled);

private:
    void setColor(int type, const QColor& color);

    QPointer<TerminalPage> page_;
    int type_ = 0;
    QFont font_;
    std::array<QColor, 4> colors_;
    QColor background_;
    int linewrap_ = 0;
    int linewrapColumns_ = 0;
    int rows_ = 0;
    TerminalTabWidget* widget_ = nullptr;
    bool errorDialog_ = true;
    bool warningDialog_ = true;
    unsigned warningLevel_ = 0;
    bool information_ = true;
    bool warning_ = true;
};

class ListOptionsTab : public kelvor::OptionsTab {
    Q_OBJECT
public:
    ListOptionsTab(QWidget* parent, TerminalPage* page);

    // Stores the defaults of new Listing pages and the console's list handling (the line
    // minimum clamped to 1..100).
    void accept(const kelvor::IProgram* program) override;
    QString getName() const override { return QStringLiteral("Listings"); }
    QString getToolTip() const override { return QStringLiteral("Listing options"); }

    QCheckBox* moveCheck() const { return move_; }
    QSpinBox* lineLimitBox() const { return lineLimit_; }
    QCheckBox* paginationCheck() const { return pagination_; }
    kelvor::ColorButton* colorButton() const { return colorButton_; }
    kelvor::ColorButton* backgroundButton() const { return backgroundButton_; }
    const QFont& font() const { return font_; }

public Q_SLOTS:
    void selectFont();

private:
    QPointer<TerminalPage> page_;
    QFont font_;
    QColor color_;
    QColor background_;
    QCheckBox* move_ = nullptr;
    QSpinBox* lineLimit_ = nullptr;
    QCheckBox* pagination_ = nullptr;
    kelvor::ColorButton* colorButton_ = nullptr;
    kelvor::ColorButton* backgroundButton_ = nullptr;
    QLabel* fontLabel_ = nullptr;
};

} // namespace kelvorxd
