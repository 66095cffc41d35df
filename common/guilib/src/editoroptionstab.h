// EditorOptionsTab: the "Editor" page of the options dialog. It edits a working copy of the
// shared highlight settings (font, backgrounds, the formats' colours and styles, tab size, the
// new-file header, the view toggles), the editor module's three preferences and the shortcuts
// of the five search commands, warning when a shortcut is taken by another command. Nothing
// reaches the editor before accept; cancelling drops the copy.
#pragma once

#include "viewgrund/src/bidimap.h"
#include "viewgrund/src/optionsdialog.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QKeySequence>

class HighlightInfo;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;

namespace kelvor {
class ColorButton;
}

namespace kelvorxd {

class EditorOptionsTab : public kelvor::OptionsTab {
    Q_OBJECT
public:
    // Empty without the editor module or its shared settings.
    explicit EditorOptionsTab(QWidget* parent = nullptr);

    // Copies the working copy into the shared settings, relays it and the preferences to
    // every page, gives the search actions their new shortcuts and rewrites their tool tips.
    void accept(const kelvor::IProgram* program) override;
    QString getName() const override { return QStringLiteral("Editor"); }
    QString getToolTip() const override { return QStringLiteral("Editor options"); }
    QString getIconActiveFilename() const override { return QStringLiteral(":/Icons/editor.svg"); }
    QString getIconNormalFilename() const override { return QStringLiteral(":/Icons/editor.svg"); }

    // Key codes and their names: F1-F12, "Space", and the printable characters "!" to "~"
    // without ".", "`" and the lower-case letters (letter keys are "A" to "Z").
    static kelvor::BiDiMap<int, QString>& keyCharMap();
    // The action text as a warning shows it: each "&" goes (the character after it stays,
    // unexamined), a "%" that is not last goes with the character after it.
    static QString cleanActionText(const QString& text);

    HighlightInfo* copy() const { return copy_; }
    const QList<QKeySequence>& keySequences() const { return keySeqList_; }

public Q_SLOTS:
    void setFont(const QFont& font);
    void setFontSize(int size);
    void setTabSize(int size);
    void setLineNumbersVisible(bool on);
    void setCodeFoldingEnabled(bool on);
    void setIndentationGuidesEnabled(bool on);
    void setSyntaxHighlightingEnabled(bool on);
    void setWordWrapEnabled(bool on);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setForeground(const QColor& color);
    void setBackground(const QColor& color);
    void setCurrent(int format);
    void editHeader();
    // Shows command i's pending shortcut in the modifier boxes and the key list.
    void updateShortcutControls(int i);
    // Stores the edited combination for the selected command and warns when another
    // command has it.
    void shortcutChanged();

public:
    int current_ = 0;
    HighlightInfo* copy_ = nullptr;
    kelvor::ColorButton* foreground_ = nullptr;
    kelvor::ColorButton* background_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* lineNumbersVisible_ = nullptr;
    QCheckBox* codeFoldingEnabled_ = nullptr;
    QCheckBox* indentationGuidesEnabled_ = nullptr;
    QCheckBox* syntaxHighlightingEnabled_ = nullptr;
    QCheckBox* wordWrapEnabled_ = nullptr;
    QCheckBox* cutOrCopyLineAtCursorEnabled_ = nullptr;
    QCheckBox* inlineHelpButtonEnabled_ = nullptr;
    QComboBox* commandsCombo_ = nullptr;
    QLabel* keysLabel_ = nullptr;
    QCheckBox* cbControl_ = nullptr;
    QCheckBox* cbAlt_ = nullptr;
    QCheckBox* cbShift_ = nullptr;
    QComboBox* keyCombo_ = nullptr;
    QLabel* keyMatchesLabel_ = nullptr;
    QCheckBox* replaceSlashesCheck_ = nullptr;
    QList<QAction*> cmdActionList_;
    QStringList actionNameList_;
    QList<QKeySequence> keySeqList_;
};

} // namespace kelvorxd
