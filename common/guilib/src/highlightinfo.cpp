// The editor's shared highlight settings.
#include "guilib/src/highlightinfo.h"

#include "guiengine/src/claimprogram.h"
#include "guiengine/src/guikernelinput.h"
#include "kernel/interface/ikernel.h"
#include "kernel/interface/iprogram.h"
#include "tavi/interface/imain.h"
#include "viewgrund/src/colorutil.h"

#include <QtCore/QSettings>
#include <QtCore/QVariant>

namespace {

// Holds the editor's shared look and tells listeners when it changes. The constructor fills
// formats_ from a table of default looks, one entry per category, so a format number is also an
// index into that list and into getFormatNames(). The setters defined here update the members and
// emit a signal of their own, and the constructor chains those signals to anythingChanged(), so a
// listener that just has to repaint needs that one alone. store() and load() share their keys and
// must be kept in step. The scripting runtime and the command words are reached through a claim on
// the engine program, tried again on later calls until it succeeds.
constexpr int boldWeight = 75;
constexpr int normalWeight = 50;

// A colour read back from the settings; a value of another type (a name, say) is converted.
QColor highlightInfoColor(const QVariant& value)
{
    // The exact type is tested as well, because a string also converts to a colour and has to take
    // the path below.
    if (value.canConvert<QColor>() && value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    // Text is parsed as a colour name or hex code, so "#ff6680" gives (255, 102, 128). Text that
    // names no colour gives an invalid QColor, not the caller's fallback.
    return QColor(value.toString());
}

// The part of a default look that differs between categories; font, italic and underline start out
// the same for all of them.
struct FormatLook {
    QColor foreground;
    bool bold;
};

// Maps a format number to its default colour and weight. A number without a case of its own falls
// to the last branch, so a new category shows up in bold orange until it gets one here.
FormatLook highlightInfoDefaultLook(int format)
{
    using kelvor::colorutil::getColor;
    switch (format) {
    case CommonHighlightInfo::CommandWordFormat: return {Qt::black, true};
    case CommonHighlightInfo::CommandKeywordFormat: return {Qt::black, false};
    case CommonHighlightInfo::SeparatorFormat: return {Qt::black, false};
    case CommonHighlightInfo::SingleLineCommentFormat: return {Qt::gray, false};
    case CommonHighlightInfo::SingleLineDoubleCommentFormat: return {Qt::gray, false};
    case CommonHighlightInfo::PauseStopReturnQuitFormat: return {Qt::red, true};
    case CommonHighlightInfo::CycleSolveFormat: return {getColor("lightseagreen"), true};
    case CommonHighlightInfo::ContinueLineFormat: return {Qt::darkGreen, false};
    case CommonHighlightInfo::DefEndFormat: return {getColor("darkviolet"), true};
    case CommonHighlightInfo::TaviKeywordFormat: return {getColor("darkviolet"), true};
    case CommonHighlightInfo::TaviIntrinsicFormat: return {getColor("darkviolet"), true};
    case CommonHighlightInfo::TaviSymbolFormat: return {getColor("violet"), false};
    case CommonHighlightInfo::OperatorFormat: return {Qt::black, false};
    case CommonHighlightInfo::StringFormat: return {Qt::darkGreen, false};
    case CommonHighlightInfo::IntFormat: return {Qt::blue, false};
    case CommonHighlightInfo::FloatFormat: return {Qt::blue, false};
    case CommonHighlightInfo::BooleanFormat: return {Qt::darkGreen, false};
    default: return {getColor("orange"), true}; // SplitOperatorFormat
    }
}

} // namespace

// The three backgrounds set here are plain members; the formats get just font, weight and
// foreground in the loop below and take a background from setDefaultBackground() or
// setFormatBackground().
HighlightInfo::HighlightInfo(QObject* parent)
    : QSyntaxHighlighter(parent),
      defaultFont_(QStringLiteral("Consolas"), 10),
      defaultBackground_(Qt::white),
      pythonBackground_(245, 245, 245),
      errorBackground_(255, 102, 128)
{
    // Appending in number order is what makes formats_[f] the entry of format f. The accessors
    // index the list without a range check, so callers must stay within 0 to 17.
    for (int f = 0; f < formatCount; ++f) {
        const FormatLook look = highlightInfoDefaultLook(f);
        QTextCharFormat format;
        format.setFont(defaultFont_);
        format.setFontWeight(look.bold ? boldWeight : normalWeight);
        format.setFontItalic(false);
        format.setFontUnderline(false);
        format.setForeground(look.foreground);
        formats_ << format;
    }

    // The signals are grouped by signature because a braced list needs elements of one type.
    // anythingChanged() takes no arguments, and Qt drops the surplus ones of the signals chained
    // to it. A new signal must be added to a group here, or listeners of anythingChanged() miss
    // it.
    for (auto signal : {&HighlightInfo::lineNumbersVisibleChanged,
                        &HighlightInfo::codeFoldingEnabledChanged,
                        &HighlightInfo::indentationGuidesEnabledChanged,
                        &HighlightInfo::syntaxHighlightingEnabledChanged,
                        &HighlightInfo::wordWrapEnabledChanged})
        connect(this, signal, this, &HighlightInfo::anythingChanged);
    connect(this, &HighlightInfo::fontFamilyChanged, this, &HighlightInfo::anythingChanged);
    connect(this, &HighlightInfo::fontSizeChanged, this, &HighlightInfo::anythingChanged);
    for (auto signal : {&HighlightInfo::defaultBackgroundChanged,
                        &HighlightInfo::pythonBackgroundChanged,
                        &HighlightInfo::errorBackgroundChanged})
        connect(this, signal, this, &HighlightInfo::anythingChanged);
    for (auto signal : {&HighlightInfo::boldChanged, &HighlightInfo::italicChanged,
                        &HighlightInfo::underlinedChanged})
        connect(this, signal, this, &HighlightInfo::anythingChanged);
    for (auto signal : {&HighlightInfo::backgroundChanged, &HighlightInfo::foregroundChanged})
        connect(this, signal, this, &HighlightInfo::anythingChanged);

    findTavi();
}

// Leaves tavi_ as it was when the program can't be claimed, which lets getLibraryData() try again
// later. The claim ends with this method, while the pointer stays in tavi_.
void HighlightInfo::findTavi()
{
    kelvorxd::ClaimProgram claim(0xFFFFFFFF);
    if (claim)
        tavi_ = static_cast<const tavi::IMain*>(
            claim->findInterface(QStringLiteral("N4tavi5IMainE")));
}

bool HighlightInfo::getFormatBold(int format) const
{
    // The threshold lies between the two weights used here: 75 > 57 counts as bold, 50 > 57 does
    // not.
    return formats_[format].fontWeight() > 57;
}

bool HighlightInfo::getFormatItalic(int format) const
{
    return formats_[format].fontItalic();
}

bool HighlightInfo::getFormatUnderlined(int format) const
{
    return formats_[format].fontUnderline();
}

QColor HighlightInfo::getFormatForeground(int format) const
{
    return formats_[format].foreground().color();
}

QColor HighlightInfo::getFormatBackground(int format) const
{
    return formats_[format].background().color();
}

QStringList HighlightInfo::getFormatNames()
{
    // The position in this list is the format number, so "Separator", the third name, belongs to
    // format 2. The names are also the settings subgroups in store() and load(): renaming one cuts
    // it off from values already stored, and a comma inside a name would split it in two and shift
    // the rest.
    return QStringLiteral("Command Word,Command Keyword,Separator,Comment,double Comment,"
                          "Pause | Stop | Return | Quit,Cycle | Solve,Continue Line,"
                          "Define | End,TAVI Keyword,TAVI Intrinsic,TAVI Symbol,TAVI Operator,"
                          "String,Int,Float,Boolean,Split Operator")
        .split(QLatin1Char(','));
}

// Every format carries its own copy of the font, so changing defaultFont_ alone would not reach
// them. The copy is read, altered and written back, which keeps the weight, italic and underline
// of each format.
void HighlightInfo::setFontFamily(const QString& family)
{
    defaultFont_.setFamily(family);
    for (auto& format : formats_) {
        QFont font = format.font();
        font.setFamily(family);
        format.setFont(font);
    }
    Q_EMIT fontFamilyChanged(defaultFont_.family());
}

void HighlightInfo::setFontSize(int pointSize)
{
    // QFont ignores a size of zero or less, so the old size stays, and the signal below then
    // reports that old size because it reads the font back.
    defaultFont_.setPointSize(pointSize);
    for (auto& format : formats_) {
        QFont font = format.font();
        font.setPointSize(pointSize);
        format.setFont(font);
    }
    Q_EMIT fontSizeChanged(defaultFont_.pointSize());
}

// Replaces backgrounds that were set for single formats, so it has to come before
// setFormatBackground(), as it does in load().
void HighlightInfo::setDefaultBackground(const QColor& color)
{
    defaultBackground_ = color;
    Q_EMIT defaultBackgroundChanged(color);
    for (auto& format : formats_)
        format.setBackground(QBrush(color, Qt::SolidPattern));
}

void HighlightInfo::setPythonBackground(const QColor& color)
{
    pythonBackground_ = color;
    Q_EMIT pythonBackgroundChanged(color);
}

void HighlightInfo::setErrorBackground(const QColor& color)
{
    errorBackground_ = color;
    Q_EMIT errorBackgroundChanged(color);
}

// Signals on every call, even when the format already had this weight, unlike the view switches
// below. The value sent is read back through the same threshold as getFormatBold().
void HighlightInfo::setFormatBold(int format, bool b)
{
    formats_[format].setFontWeight(b ? boldWeight : normalWeight);
    Q_EMIT boldChanged(format, formats_[format].fontWeight() > 57);
}

void HighlightInfo::setFormatItalic(int format, bool b)
{
    formats_[format].setFontItalic(b);
    Q_EMIT italicChanged(format, formats_[format].fontItalic());
}

void HighlightInfo::setFormatUnderlined(int format, bool b)
{
    formats_[format].setFontUnderline(b);
    Q_EMIT underlinedChanged(format, formats_[format].fontUnderline());
}

void HighlightInfo::setFormatBackground(int format, const QColor& col)
{
    formats_[format].setBackground(QBrush(col, Qt::SolidPattern));
    Q_EMIT backgroundChanged(format, formats_[format].background().color());
}

void HighlightInfo::setFormatForeground(int format, const QColor& col)
{
    formats_[format].setForeground(QBrush(col, Qt::SolidPattern));
    Q_EMIT foregroundChanged(format, formats_[format].foreground().color());
}

void HighlightInfo::setLineNumbersVisible(bool b)
{
    // A value that is already set ends here without a signal, so a control that both sets the
    // switch and follows its signal settles after one round. The four switches below work the same
    // way.
    if (lineNumbersVisible_ == b)
        return;
    lineNumbersVisible_ = b;
    Q_EMIT lineNumbersVisibleChanged();
}

void HighlightInfo::setCodeFoldingEnabled(bool b)
{
    if (codeFoldingEnabled_ == b)
        return;
    codeFoldingEnabled_ = b;
    Q_EMIT codeFoldingEnabledChanged();
}

void HighlightInfo::setIndentationGuidesEnabled(bool b)
{
    if (indentationGuidesEnabled_ == b)
        return;
    indentationGuidesEnabled_ = b;
    Q_EMIT indentationGuidesEnabledChanged();
}

void HighlightInfo::setSyntaxHighlightingEnabled(bool b)
{
    if (syntaxHighlightingEnabled_ == b)
        return;
    syntaxHighlightingEnabled_ = b;
    Q_EMIT syntaxHighlightingEnabledChanged();
}

void HighlightInfo::setWordWrapEnabled(bool b)
{
    if (wordWrapEnabled_ == b)
        return;
    wordWrapEnabled_ = b;
    Q_EMIT wordWrapEnabledChanged();
}

// Assigns the members directly instead of calling the setters, so a listener connected to a single
// signal such as fontFamilyChanged() hears nothing from a copy and has to follow
// anythingChanged(). A new setting must be added here as well as in store() and load(). With null
// or with itself it does nothing and stays silent.
void HighlightInfo::copy(const HighlightInfo* info)
{
    if (!info || info == this)
        return;
    defaultFont_ = info->defaultFont_;
    defaultBackground_ = info->defaultBackground_;
    pythonBackground_ = info->pythonBackground_;
    errorBackground_ = info->errorBackground_;
    indentation_tabsize_ = info->indentation_tabsize_;
    formats_ = info->formats_;
    headerText_ = info->headerText_;
    lineNumbersVisible_ = info->lineNumbersVisible_;
    codeFoldingEnabled_ = info->codeFoldingEnabled_;
    indentationGuidesEnabled_ = info->indentationGuidesEnabled_;
    syntaxHighlightingEnabled_ = info->syntaxHighlightingEnabled_;
    wordWrapEnabled_ = info->wordWrapEnabled_;
    Q_EMIT anythingChanged();
}

tavi::LibraryData HighlightInfo::getLibraryData(const QString& token)
{
    // Once found, the runtime is not looked up again; while it is missing, each call pays for one
    // more claim.
    if (!tavi_)
        findTavi();
    if (!tavi_)
        return {};
    return tavi_->getLibraryData(IString(token), false);
}

const CommandWords& HighlightInfo::commandWords()
{
    // The processing test comes before the claim, so a call made during a running command returns
    // at once with the words as they stand. Without a kernel nothing is built, and the next call
    // tries again.
    if (!commandWords_.isBuilt() && !kelvorxd::GuiKernelInput::isProcessing()) {
        kelvorxd::ClaimProgram claim(0xFFFFFFFF);
        if (claim && claim->getIKernel())
            commandWords_.build(claim->getIKernel());
    }
    return commandWords_;
}

// Writes the shared values directly under "editor" and each format in a subgroup with its display
// name, for example "editor/Int/bold". Each beginGroup() needs its endGroup(), or the next format
// would be nested inside the last one.
void HighlightInfo::store() const
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("editor"));
    settings.setValue(QStringLiteral("font family"), defaultFont_.family());
    settings.setValue(QStringLiteral("font size"), defaultFont_.pointSize());
    settings.setValue(QStringLiteral("default background"), defaultBackground_);
    settings.setValue(QStringLiteral("python background"), pythonBackground_);
    settings.setValue(QStringLiteral("error background"), errorBackground_);
    settings.setValue(QStringLiteral("tab size"), indentation_tabsize_);
    settings.setValue(QStringLiteral("headertext"), headerText_);
    settings.setValue(QStringLiteral("line numbers visible"), lineNumbersVisible_);
    settings.setValue(QStringLiteral("code folding"), codeFoldingEnabled_);
    settings.setValue(QStringLiteral("indentation guides"), indentationGuidesEnabled_);
    settings.setValue(QStringLiteral("syntax highlighting"), syntaxHighlightingEnabled_);
    settings.setValue(QStringLiteral("word wrap"), wordWrapEnabled_);
    const QStringList names = getFormatNames();
    for (int f = 0; f < formatCount; ++f) {
        settings.beginGroup(names[f]);
        settings.setValue(QStringLiteral("background"), getFormatBackground(f));
        settings.setValue(QStringLiteral("foreground"), getFormatForeground(f));
        settings.setValue(QStringLiteral("bold"), getFormatBold(f));
        settings.setValue(QStringLiteral("italic"), getFormatItalic(f));
        settings.setValue(QStringLiteral("underline"), getFormatUnderlined(f));
        settings.endGroup();
    }
    settings.endGroup();
}

// Uses the current value as the fallback for each key, so a missing key changes nothing. The font,
// colour and format steps signal whether or not the value differs: 5 shared ones plus 5 for each
// of 18 formats make at least 95 anythingChanged() signals, sent while later values are still the
// old ones.
void HighlightInfo::load()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("editor"));
    setFontFamily(settings.value(QStringLiteral("font family"), getFontFamily()).toString());
    setFontSize(settings.value(QStringLiteral("font size"), getFontSize()).toInt());
    // Must run before the loop over the formats, since it overwrites all their backgrounds. It
    // also supplies the fallback there: a format with no stored background keeps this one.
    setDefaultBackground(
        highlightInfoColor(settings.value(QStringLiteral("default background"), defaultBackground_)));
    pythonBackground_ =
        highlightInfoColor(settings.value(QStringLiteral("python background"), pythonBackground_));
    Q_EMIT pythonBackgroundChanged(pythonBackground_);
    errorBackground_ =
        highlightInfoColor(settings.value(QStringLiteral("error background"), errorBackground_));
    Q_EMIT errorBackgroundChanged(errorBackground_);
    // Tab size and header text have no signal, so a page that is already open is not told about
    // them.
    indentation_tabsize_ = settings.value(QStringLiteral("tab size"), indentation_tabsize_).toInt();
    headerText_ = settings.value(QStringLiteral("headertext"), headerText_).toString();
    setLineNumbersVisible(
        settings.value(QStringLiteral("line numbers visible"), lineNumbersVisible_).toBool());
    setCodeFoldingEnabled(settings.value(QStringLiteral("code folding"), codeFoldingEnabled_).toBool());
    setIndentationGuidesEnabled(
        settings.value(QStringLiteral("indentation guides"), indentationGuidesEnabled_).toBool());
    setSyntaxHighlightingEnabled(
        settings.value(QStringLiteral("syntax highlighting"), syntaxHighlightingEnabled_).toBool());
    setWordWrapEnabled(settings.value(QStringLiteral("word wrap"), wordWrapEnabled_).toBool());
    const QStringList names = getFormatNames();
    for (int f = 0; f < formatCount; ++f) {
        settings.beginGroup(names[f]);
        setFormatBackground(f, highlightInfoColor(settings.value(QStringLiteral("background"),
                                                                 getFormatBackground(f))));
        setFormatForeground(f, highlightInfoColor(settings.value(QStringLiteral("foreground"),
                                                                 getFormatForeground(f))));
        setFormatBold(f, settings.value(QStringLiteral("bold"), getFormatBold(f)).toBool());
        setFormatItalic(f, settings.value(QStringLiteral("italic"), getFormatItalic(f)).toBool());
        setFormatUnderlined(
            f, settings.value(QStringLiteral("underline"), getFormatUnderlined(f)).toBool());
        settings.endGroup();
    }
    settings.endGroup();
}
