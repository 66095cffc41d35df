// HighlightInfo: the look every editor page shares (font, backgrounds, tab size, new-file header,
// view switches and one text format per highlight category), kept in settings group "editor",
// and the editor's way to the scripting runtime's library of intrinsics.
#pragma once

#include "guilib/src/commandwords.h"
#include "guilib/src/commonhighlightinfo.h"
#include "tavi/interface/librarydata.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCharFormat>

namespace tavi {
class IMain;
}

// A QSyntaxHighlighter only for its text formats: it is never attached to a document.
class HighlightInfo : public QSyntaxHighlighter, public CommonHighlightInfo {
    Q_OBJECT
public:
    // The formats that have an entry here (0 to 17); 18 to 20 get their look from the widget.
    static constexpr int formatCount = 18;

    // Sets the defaults and looks up the scripting runtime (null while no engine is reachable).
    explicit HighlightInfo(QObject* parent = nullptr);

    QString getFontFamily() const { return defaultFont_.family(); }
    int getFontSize() const { return defaultFont_.pointSize(); }
    const QFont& getFont() const { return defaultFont_; }
    QColor getDefaultBackground() const { return defaultBackground_; }
    QColor getPythonBackground() const { return pythonBackground_; }
    QColor getErrorBackground() const { return errorBackground_; }
    int getTabSize() const { return indentation_tabsize_; }
    QString getHeaderText() const { return headerText_; }
    void setHeaderText(const QString& text) { headerText_ = text; }
    bool getLineNumbersVisible() const { return lineNumbersVisible_; }
    bool getCodeFoldingEnabled() const { return codeFoldingEnabled_; }
    bool getIndentationGuidesEnabled() const { return indentationGuidesEnabled_; }
    bool getSyntaxHighlightingEnabled() const { return syntaxHighlightingEnabled_; }
    bool getWordWrapEnabled() const { return wordWrapEnabled_; }
    const tavi::IMain* tavi() const { return tavi_; }

    bool getFormatBold(int format) const;
    bool getFormatItalic(int format) const;
    bool getFormatUnderlined(int format) const;
    QColor getFormatForeground(int format) const;
    QColor getFormatBackground(int format) const;
    // The text format of entry format, 0 to 17.
    QTextCharFormat& getFormat(int format) { return formats_[format]; }
    const QTextCharFormat& getFormat(int format) const { return formats_[format]; }
    // The 18 display names, in format order.
    static QStringList getFormatNames();

    // Takes every look and switch of info (not the runtime), then emits anythingChanged() once.
    void copy(const HighlightInfo* info);
    // The runtime's description of the intrinsic token (looked up again while no runtime is
    // known); an empty name without a runtime or for an unknown name.
    tavi::LibraryData getLibraryData(const QString& token);
    // The command words the grammar accepts. Built once the engine program is reachable and
    // not processing commands (the grammar must not be asked while a command runs); until
    // then each call tries again and the built-in forms answer.
    const CommandWords& commandWords();

    // The settings of group "editor"; load applies them through the setters, so listeners hear.
    void store() const;
    void load();

Q_SIGNALS:
    void fontFamilyChanged(const QString& family);
    void fontSizeChanged(int pointSize);
    void defaultBackgroundChanged(const QColor& color);
    void pythonBackgroundChanged(const QColor& color);
    void errorBackgroundChanged(const QColor& col);
    void boldChanged(int format, bool b);
    void italicChanged(int format, bool b);
    void underlinedChanged(int format, bool b);
    void backgroundChanged(int format, const QColor& col);
    void foregroundChanged(int format, const QColor& col);
    void lineNumbersVisibleChanged();
    void codeFoldingEnabledChanged();
    void indentationGuidesEnabledChanged();
    void syntaxHighlightingEnabledChanged();
    void wordWrapEnabledChanged();
    void anythingChanged();

public Q_SLOTS:
    void setFontFamily(const QString& family);
    void setFontSize(int pointSize);
    // Also gives every format this background.
    void setDefaultBackground(const QColor& color);
    void setPythonBackground(const QColor& color);
    void setErrorBackground(const QColor& color);
    void setFormatBold(int format, bool b);
    void setFormatItalic(int format, bool b);
    void setFormatUnderlined(int format, bool b);
    void setFormatBackground(int format, const QColor& col);
    void setFormatForeground(int format, const QColor& col);
    void setTabSize(int size) { indentation_tabsize_ = size; }
    // The switches signal only a change.
    void setLineNumbersVisible(bool b);
    void setCodeFoldingEnabled(bool b);
    void setIndentationGuidesEnabled(bool b);
    void setSyntaxHighlightingEnabled(bool b);
    void setWordWrapEnabled(bool b);

protected:
    void highlightBlock(const QString&) override {}

private:
    void findTavi();

    QFont defaultFont_;
    QColor defaultBackground_;
    QColor pythonBackground_;
    QColor errorBackground_;
    int indentation_tabsize_ = 4;
    QList<QTextCharFormat> formats_;
    QString headerText_;
    bool lineNumbersVisible_ = true;
    bool codeFoldingEnabled_ = true;
    const tavi::IMain* tavi_ = nullptr;
    bool indentationGuidesEnabled_ = true;
    bool syntaxHighlightingEnabled_ = true;
    bool wordWrapEnabled_ = false;
    CommandWords commandWords_;
};
