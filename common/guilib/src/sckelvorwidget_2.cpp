// The editor's text widget: configuration, styles and notifications; text, lines, search and
// brace matching.
#include "guilib/src/sckelvorwidget_2.h"

#include "base/src/baseexception.h"
#include "guilib/src/editormodule.h"
#include "guilib/src/editorpage.h"
#include "guilib/src/highlightinfo.h"
#include "guilib/src/pythonsyntaxhighlighter.h"
#include "guilib/src/scintaxhighlighter.h"
#include "viewgrund/src/ipage.h"
#include "scintilla/src/scintillaprinter.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

// Indicator numbers share one space with errorIndicator, so a new one must differ from all three.
// setUpStyles gives them their colours, and fills and clears act on whichever was last made
// current.
constexpr int replacementIndicator = 1;
constexpr int findAllIndicator = 2;
// Margins are numbered from the left: 0 holds the continuation mark, 1 the line numbers, 2 the
// error mark and 3 the fold boxes.
constexpr int errorMargin = 2;
constexpr int foldMargin = 3;
// Both limits count bytes, not characters, and include the line ends. The first bounds one line in
// styleLines, the second the joined lines of one brace search.
constexpr int maxStyledLine = 2999;
constexpr int maxBraceBytes = 3000;

// Red goes into the low byte, as Scintilla expects, and the alpha of the QColor is dropped.
long widgetColor(const QColor& c)
{
    return makeRGB(c.red(), c.green(), c.blue());
}

// Serves as a cheap brightness from 0 to 765. Callers compare it with 384, three times 128, to
// tell dark from light.
int colorSum(long packed)
{
    return int(packed & 0xFF) + int((packed >> 8) & 0xFF) + int((packed >> 16) & 0xFF);
}

// Passes no ownership. The buffer must live until send returns, which is why callers keep the
// QByteArray in a named local rather than passing a temporary.
long ptr(const void* p)
{
    return long(reinterpret_cast<std::intptr_t>(p));
}

// The nearest editor page holding w.
const kelvorxd::EditorPage* widgetPage(const QWidget* w)
{
    // The walk starts at the parent. A widget that sits in no page gets nullptr, which isDataFile
    // and isPythonFile turn into false.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* page = qobject_cast<const kelvorxd::EditorPage*>(p))
            return page;
    return nullptr;
}

} // namespace

// Red ends up lowest: makeRGB(1, 2, 3) is 0x030201. The parts are not clamped, so a value outside
// 0 to 255 would spill into its neighbour.
long makeRGB(int r, int g, int b)
{
    return long(r) | (long(g) << 8) | (long(b) << 16);
}

// Averages the three channels and moves away from the nearer end of the scale. For 240, 240, 240
// and contrast 80 the sum is 720, so the gray is 240 - 80 = 160; black with 125 gives 125. A
// contrast from 0 to 128 keeps the result within a byte.
long SckelvorWidget_2::getContrastingGray(long sampleColor, int contrast)
{
    const int s = colorSum(sampleColor);
    const int v = s < 384 ? s / 3 + contrast : s / 3 - contrast;
    return makeRGB(v, v, v);
}

// The styles are set before notify is connected, so notifications caused by that setup do not
// reach onNotify. At this point there is no highlighter yet, so setUpStyles applies just the
// general settings and the default style.
SckelvorWidget_2::SckelvorWidget_2(QWidget* parent) : ScintillaEditBase(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setUpStyles();
    Q_EMIT scintillaCreated();
    connect(this, &ScintillaEditBase::notify, this, &SckelvorWidget_2::onNotify);
    inlineHelpButton_ = new QPushButton(this);
    inlineHelpButton_->setIcon(QIcon(QStringLiteral(":/scintilla/qt/Icons/inline_help.png")));
    inlineHelpButton_->setToolTip(QStringLiteral("Activate inline help (CTRL+Space)."));
    inlineHelpButton_->setStyleSheet(QStringLiteral("border:none;"));
}

SckelvorWidget_2::~SckelvorWidget_2()
{
    // The highlighters call back into the widget while they go; they go first.
    delete pythonHighlighter_;
    // Cleared before the second deletion, so a call back into the widget from there finds no
    // dangling pointer.
    pythonHighlighter_ = nullptr;
    delete syntaxHighlighter_;
    syntaxHighlighter_ = nullptr;
}

// The module's settings win over the highlighter's. The result is null when there is no module and
// no command highlighter, even if a Python highlighter is attached, so callers must test it.
HighlightInfo* SckelvorWidget_2::info() const
{
    if (kelvorxd::EditorModule::global_)
        return kelvorxd::EditorModule::global_->info_;
    return syntaxHighlighter_ ? syntaxHighlighter_->info() : nullptr;
}

// Runs at every change of highlighter; the unique connection keeps highlightInfoChanged from being
// called several times for one change.
void SckelvorWidget_2::connectInfo()
{
    if (HighlightInfo* i = info())
        connect(i, &HighlightInfo::anythingChanged, this, &SckelvorWidget_2::highlightInfoChanged,
                Qt::UniqueConnection);
}

// Applies the settings in layers: the default style first, then the styles of the attached
// highlighter, then margins, markers and indicators. It depends on which highlighter is set, so
// the styles fit a new one after another run. Without settings it falls back to fixed values such
// as a tab of 4.
void SckelvorWidget_2::setUpStyles()
{
    HighlightInfo* in = info();
    send(SCI_CLEARDOCUMENTSTYLE);
    // With the container lexer Scintilla does no colouring itself but sends SCN_STYLENEEDED, which
    // onNotify answers through styleLines.
    send(SCI_SETLEXER, SCLEX_CONTAINER);
    send(SCI_STYLERESETDEFAULT);
    if (in) {
        const QByteArray family = in->getFontFamily().toUtf8();
        send(SCI_STYLESETFONT, STYLE_DEFAULT, ptr(family.constData()));
        send(SCI_STYLESETSIZE, STYLE_DEFAULT, in->getFontSize());
        if (syntaxHighlighter_ || pythonHighlighter_) {
            const long back = widgetColor(syntaxHighlighter_ ? in->getDefaultBackground()
                                                             : in->getPythonBackground());
            send(SCI_STYLESETBACK, STYLE_DEFAULT, back);
            // A dark background gets a white caret, a light one a black caret.
            send(SCI_SETCARETFORE, colorSum(back) < 384 ? makeRGB(255, 255, 255) : 0);
        }
    }
    // Copies the default style over all other styles. It has to follow the font and background set
    // above and precede the single styles below, which it would otherwise wipe out.
    send(SCI_STYLECLEARALL);
    if (in && syntaxHighlighter_) {
        for (int f = 0; f < HighlightInfo::formatCount; ++f)
            setStyle(f);
        // Set after the loop, because setStyle writes a background too and the later value wins.
        send(SCI_STYLESETBACK, HighlightInfo::ValidationErrorFormat,
             widgetColor(in->getErrorBackground()));
        send(SCI_STYLESETBACK, HighlightInfo::ConvertoToolWarningFormat, makeRGB(255, 166, 106));
    } else if (in && pythonHighlighter_) {
        // A style's number is its index in this list, so the Python highlighter must colour with
        // the same numbering.
        const QVector<QTextCharFormat>& styles = pythonHighlighter_->getBasicStyles();
        const QByteArray family = in->getFontFamily().toUtf8();
        for (int i = 0; i < styles.size(); ++i) {
            const QTextCharFormat& f = styles[i];
            send(SCI_STYLESETFORE, i, widgetColor(f.foreground().color()));
            send(SCI_STYLESETBACK, i, widgetColor(in->getPythonBackground()));
            // Scintilla's bold is a switch here, so a weight of 58 or more counts as bold and
            // anything below as normal.
            send(SCI_STYLESETBOLD, i, f.fontWeight() >= 58);
            send(SCI_STYLESETITALIC, i, f.fontItalic());
            send(SCI_STYLESETFONT, i, ptr(family.constData()));
            send(SCI_STYLESETSIZE, i, in->getFontSize());
        }
    }
    const int tab = in ? in->getTabSize() : 4;
    send(SCI_SETTABWIDTH, tab);
    // Indentation is written as spaces. The automatic indent in onNotify relies on this when it
    // adds a column count to a byte position.
    send(SCI_SETUSETABS, 0);
    send(SCI_SETTABINDENTS, 1);
    send(SCI_SETBACKSPACEUNINDENTS, 1);
    send(SCI_SETINDENT, tab);
    send(SCI_SETCARETPERIOD, 300);
    send(SCI_SETADDITIONALSELECTIONTYPING, 1);
    // Turns off Scintilla's built-in context menu.
    send(SCI_USEPOPUP, 0);
    send(SCI_SETMARGINTYPEN, 1, SC_MARGIN_NUMBER);
    // An empty mask keeps markers out of the line-number margin.
    send(SCI_SETMARGINMASKN, 1, 0);
    send(SCI_SETTABWIDTH, tab);

    // Each switch is stored in its field first and then applied by its update method, which reads
    // the field. The setters further down follow the same pattern.
    lineNumbersVisible_ = in ? in->getLineNumbersVisible() : true;
    updateMarginWidths();
    // Folding needs both the setting and a data-file page around the widget, so it stays off in a
    // widget without a page.
    codeFoldingEnabled_ = in && isDataFile() && in->getCodeFoldingEnabled();
    updateCodeFoldingStatus();
    updateMarginWidths();
    showIndentationGuides_ = in ? in->getIndentationGuidesEnabled() : true;
    updateIndentationGuideStatus();
    showSyntaxHighlighting_ = in && isDataFile() && in->getSyntaxHighlightingEnabled();
    // Under the container lexer this declares the text unstyled from position 0 and asks for
    // styles through SCN_STYLENEEDED. The next call colours the first screenful of the document
    // directly, without waiting for that notification.
    send(SCI_COLOURISE, 0, -1);
    styleLines(0, int(send(SCI_LINESONSCREEN)));
    wordWrapEnabled_ = in ? in->getWordWrapEnabled() : false;
    updateWordWrapStatus();

    // A key definition holds the key in the low 16 bits and the modifiers above them. This one
    // makes Ctrl+Shift+C copy the caret's line.
    send(SCI_ASSIGNCMDKEY, 'C' + ((SCMOD_CTRL | SCMOD_SHIFT) << 16), SCI_LINECOPY);
    // Ctrl+L belongs to the window's actions; Scintilla's own line cut must not run when they
    // are disabled.
    send(SCI_CLEARCMDKEY, 'L' + (SCMOD_CTRL << 16));
    // Positions are byte offsets into UTF-8 text from here on, so one character can span several
    // positions.
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    // setText and paste read this mode back to decide which line end to convert to.
    send(SCI_SETEOLMODE, SC_EOL_CRLF);
    send(SCI_SETPASTECONVERTENDINGS, 1);

    // A mask has one bit per marker number: marker 1 gives the mask 2. Without the bit the margin
    // would not draw the marker.
    send(SCI_SETMARGINMASKN, 0, 1 << continuationMarker);
    send(SCI_SETMARGINTYPEN, 0, SC_MARGIN_TEXT);
    send(SCI_MARKERDEFINE, continuationMarker, SC_MARK_CHARACTER + '&');
    // Read after updateMarginWidths, which gives the line-number style its gray of 240 while the
    // numbers are shown. Fold signs and continuation mark then blend with the margin; with 240 the
    // contrasting gray below becomes 160.
    const long marginBack = send(SCI_STYLEGETBACK, STYLE_LINENUMBER);
    send(SCI_MARKERSETBACK, continuationMarker, marginBack);

    const long gray = getContrastingGray(marginBack, 80);
    send(SCI_MARKERSETFORE, SC_MARKNUM_FOLDEROPENMID, marginBack);
    send(SCI_MARKERSETBACK, SC_MARKNUM_FOLDEROPENMID, gray);
    send(SCI_MARKERSETFORE, SC_MARKNUM_FOLDEREND, marginBack);
    send(SCI_MARKERSETBACK, SC_MARKNUM_FOLDEREND, gray);
    send(SCI_MARKERSETBACK, SC_MARKNUM_FOLDERSUB, gray);
    send(SCI_MARKERSETBACK, SC_MARKNUM_FOLDERMIDTAIL, gray);
    send(SCI_MARKERSETBACK, SC_MARKNUM_FOLDERTAIL, gray);

    const long errorBack = in ? widgetColor(in->getErrorBackground()) : makeRGB(255, 102, 128);
    send(SCI_SETMARGINMASKN, errorMargin, 1 << errorMarker);
    send(SCI_SETMARGINTYPEN, errorMargin, SC_MARGIN_SYMBOL);
    // The marker's character is a blank, so what shows in the margin is its background colour.
    send(SCI_MARKERDEFINE, errorMarker, SC_MARK_CHARACTER + ' ');
    send(SCI_MARKERSETBACK, errorMarker, errorBack);

    const long defaultBack =
        in ? widgetColor(in->getDefaultBackground()) : makeRGB(255, 255, 255);
    // Both alphas run from 0 to 255, so the boxes are faint enough to leave the text readable. On
    // a white background the replacement gray is 255 - 125 = 130.
    const struct {
        int indicator;
        long fore;
        int alpha;
        int outline;
    } indicators[] = {
        {errorIndicator, errorBack, 40, 60},
        {findAllIndicator, makeRGB(50, 205, 50), 40, 60},
        {replacementIndicator, getContrastingGray(defaultBack, 125), 50, 90},
    };
    for (const auto& i : indicators) {
        send(SCI_INDICSETFORE, i.indicator, i.fore);
        send(SCI_INDICSETSTYLE, i.indicator, INDIC_ROUNDBOX);
        send(SCI_INDICSETALPHA, i.indicator, i.alpha);
        send(SCI_INDICSETOUTLINEALPHA, i.indicator, i.outline);
    }
    updateMarginWidths();
    send(SCI_SETYCARETPOLICY, caretPolicy_, caretSlop_);
}

// Style numbers equal format numbers. A number out of range or missing settings leaves the style
// as it was.
void SckelvorWidget_2::setStyle(int f)
{
    HighlightInfo* in = info();
    if (!in || f < 0 || f >= HighlightInfo::formatCount)
        return;
    send(SCI_STYLESETFORE, f, widgetColor(in->getFormatForeground(f)));
    send(SCI_STYLESETBACK, f, widgetColor(in->getFormatBackground(f)));
    send(SCI_STYLESETBOLD, f, in->getFormatBold(f));
    send(SCI_STYLESETITALIC, f, in->getFormatItalic(f));
    send(SCI_STYLESETUNDERLINE, f, in->getFormatUnderlined(f));
}

// Colours the text again with the styles as they are; it does not reload fonts or colours from the
// settings, which is the work of setUpStyles.
void SckelvorWidget_2::redrawStyles()
{
    send(SCI_COLOURISE, 0, -1);
    styleLines(0, int(send(SCI_LINESONSCREEN)));
}

void SckelvorWidget_2::setTabWidth(int numChars)
{
    send(SCI_SETTABWIDTH, numChars);
}

void SckelvorWidget_2::setLineNumbersVisible(bool b)
{
    lineNumbersVisible_ = b;
    updateMarginWidths();
}

// The status comes first and restyles the text; the margin width is then chosen from the same
// flag.
void SckelvorWidget_2::setCodeFoldingEnabled(bool b)
{
    codeFoldingEnabled_ = b;
    updateCodeFoldingStatus();
    updateMarginWidths();
}

void SckelvorWidget_2::setIndentationGuidesEnabled(bool b)
{
    showIndentationGuides_ = b;
    updateIndentationGuideStatus();
}

void SckelvorWidget_2::updateIndentationGuideStatus()
{
    send(SCI_SETINDENTATIONGUIDES, showIndentationGuides_ ? SC_IV_REAL : SC_IV_NONE);
}

// The flag is stored before the restyle, so the pass runs with the new value. styleLines does not
// test it itself.
void SckelvorWidget_2::setSyntaxHighlightingEnabled(bool b)
{
    showSyntaxHighlighting_ = b;
    send(SCI_COLOURISE, 0, -1);
    styleLines(0, int(send(SCI_LINESONSCREEN)));
}

void SckelvorWidget_2::setWordWrapEnabled(bool b)
{
    wordWrapEnabled_ = b;
    updateWordWrapStatus();
}

void SckelvorWidget_2::updateWordWrapStatus()
{
    send(SCI_SETWRAPMODE, wordWrapEnabled_ ? SC_WRAP_WORD : SC_WRAP_NONE);
}

// Takes ownership. At most one of the two highlighters is attached, so the Python one goes as
// well; passing the current highlighter again does not delete it. Styles are not reloaded here.
void SckelvorWidget_2::setSyntaxHighlighter(ScintaxHighlighter* sh)
{
    if (syntaxHighlighter_ != sh)
        delete syntaxHighlighter_;
    delete pythonHighlighter_;
    pythonHighlighter_ = nullptr;
    syntaxHighlighter_ = sh;
    // Comes after the assignment because info may have to fetch the settings from the new
    // highlighter.
    connectInfo();
}

// The mirror image of setSyntaxHighlighter: takes ownership and removes the command highlighter,
// which leaves the module as the one source of settings.
void SckelvorWidget_2::setPythonSyntaxHighlighter(PythonSyntaxHighlighter* sh)
{
    if (pythonHighlighter_ != sh)
        delete pythonHighlighter_;
    pythonHighlighter_ = sh;
    delete syntaxHighlighter_;
    syntaxHighlighter_ = nullptr;
    connectInfo();
}

// Colours the lines from firstLine to lastLine, both included. They go from top to bottom because
// a line's colouring starts from the state stored for the line above. Without a highlighter
// nothing happens.
void SckelvorWidget_2::styleLines(int firstLine, int lastLine)
{
    if (firstLine > lastLine || (!syntaxHighlighter_ && !pythonHighlighter_))
        return;
    for (int i = firstLine; i <= lastLine; ++i) {
        const long start = send(SCI_POSITIONFROMLINE, i);
        if (start < 0)
            break; // past the last line
        // The length is in bytes with the line end: a line of 2999 is still coloured, one of 3000
        // is passed over.
        if (send(SCI_LINELENGTH, i) > maxStyledLine)
            continue;
        const QByteArray bytes = lineBytes(i);
        // One character per byte, so indices in the text are document offsets.
        const QString text = QString::fromLatin1(bytes);
        if (syntaxHighlighter_) {
            syntaxHighlighter_->highlightTextBlock(int(start), text);
        } else {
            // highlightBlock receives just the text, so the line's document offset has to be set
            // beforehand or the styles would land elsewhere.
            pythonHighlighter_->setHighlightStartPos(int(start));
            pythonHighlighter_->highlightBlock(text);
        }
    }
}

// Widths are measured in the line-number style's font, so this has to run again after zooming and
// when the number of lines changes. It also sets that style's background while line numbers are
// shown.
void SckelvorWidget_2::updateMarginWidths()
{
    send(SCI_SETMARGINWIDTHN, 0, send(SCI_TEXTWIDTH, STYLE_LINENUMBER, ptr("&")) + 2);
    if (lineNumbersVisible_) {
        // The line count is the largest number to show, so its width fits the others: with 1200
        // lines the margin is as wide as "1200" plus 5 pixels.
        const QByteArray count = QByteArray::number(qlonglong(send(SCI_GETLINECOUNT))).left(50);
        send(SCI_SETMARGINWIDTHN, 1,
             send(SCI_TEXTWIDTH, STYLE_LINENUMBER, ptr(count.constData())) + 5);
        send(SCI_STYLESETBACK, STYLE_LINENUMBER, makeRGB(240, 240, 240));
    } else {
        send(SCI_SETMARGINWIDTHN, 1, 0);
    }
    if (codeFoldingEnabled_) {
        send(SCI_SETMARGINWIDTHN, foldMargin, 13);
        send(SCI_SETFOLDMARGINCOLOUR, 1, makeRGB(240, 240, 240));
        send(SCI_SETFOLDMARGINHICOLOUR, 1, makeRGB(240, 240, 240));
    } else {
        // With folding off, 3 pixels remain as a gap between margin and text.
        send(SCI_SETMARGINWIDTHN, foldMargin, 3);
    }
}

// Clearing the styles also resets the folding state, so the call at the end colours the whole
// document and not just a screenful. The margin's markers are defined when folding is on; when it
// is off the narrow margin hides them.
void SckelvorWidget_2::updateCodeFoldingStatus()
{
    send(SCI_CLEARDOCUMENTSTYLE);
    if (codeFoldingEnabled_) {
        send(SCI_SETMARGINSENSITIVEN, foldMargin, 1);
        send(SCI_SETMARGINTYPEN, foldMargin, SC_MARGIN_SYMBOL);
        // Limits the margin to the fold markers, which keeps error and continuation marks out of
        // it.
        send(SCI_SETMARGINMASKN, foldMargin, SC_MASK_FOLDERS);
        send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDEREND, SC_MARK_BOXPLUS);
        send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDEROPENMID, SC_MARK_BOXMINUSCONNECTED);
        send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER);
        send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNERCURVE);
        send(SCI_MARKERDEFINE, SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE);
        send(SCI_SETFOLDFLAGS, SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    }
    styleLines(0, int(send(SCI_GETLINECOUNT)));
}

// The width itself records whether the margin is shown; isErrorMarginVisible reads it back and
// there is no separate flag that could disagree.
void SckelvorWidget_2::showErrorMargin(bool b)
{
    send(SCI_SETMARGINWIDTHN, errorMargin, b ? send(SCI_TEXTWIDTH, STYLE_LINENUMBER, ptr(".")) : 0);
}

bool SckelvorWidget_2::isErrorMarginVisible() const
{
    return send(SCI_GETMARGINWIDTHN, errorMargin) != 0;
}

// Marks the text as changed without touching Scintilla's save point. The signal goes out just on
// the step from unmodified to modified.
void SckelvorWidget_2::setModified()
{
    const bool was = isModified_;
    isModified_ = true;
    if (!was)
        Q_EMIT modificationChanged(true);
}

// Declares the present text saved. Emptying the undo buffer also drops the history, so undo and
// redo are reported as unavailable.
void SckelvorWidget_2::setSavePoint(bool emptyUndoBuffer)
{
    if (emptyUndoBuffer) {
        send(SCI_EMPTYUNDOBUFFER);
        Q_EMIT redoAvailable(false);
        Q_EMIT undoAvailable(false);
    } else {
        send(SCI_SETSAVEPOINT);
    }
    // Read after the calls above, because SCI_SETSAVEPOINT can reach onNotify, which clears the
    // flag and emits the signal itself. Reading it earlier would report the same change twice.
    const bool was = isModified_;
    isModified_ = false;
    if (was)
        Q_EMIT modificationChanged(false);
}

bool SckelvorWidget_2::isDataFile() const
{
    const kelvorxd::EditorPage* page = widgetPage(this);
    return page && page->isDataFile();
}

bool SckelvorWidget_2::isPythonFile() const
{
    const kelvorxd::EditorPage* page = widgetPage(this);
    return page && page->isPythonFile();
}

int SckelvorWidget_2::pixelLineHeight() const
{
    return int(send(SCI_TEXTHEIGHT, 0));
}

QPoint SckelvorWidget_2::currentPixelLocation() const
{
    const long pos = send(SCI_GETCURRENTPOS);
    return QPoint(int(send(SCI_POINTXFROMPOSITION, 0, pos)),
                  int(send(SCI_POINTYFROMPOSITION, 0, pos)));
}

void SckelvorWidget_2::print(QPrinter* printer)
{
    // The text can be printed just through a QsciPrinter, so the type is checked before any print
    // setting is changed.
    auto* qsci = dynamic_cast<QsciPrinter*>(printer);
    if (!qsci)
        throw Exception(IString("Printing failed: the printer cannot print an editor's text."));
    // The widget's own styles (its font), black on white, the line-number margin as shown; a
    // selection prints its lines, anything else the whole text (the printer's page range
    // chooses the pages).
    qsci->setWrapMode(QsciScintilla::WrapWord);
    send(SCI_SETPRINTCOLOURMODE, SC_PRINT_BLACKONWHITE);
    // The pair -1, -1 stands for the whole text.
    int from = -1;
    int to = -1;
    if (printer->printRange() == QPrinter::Selection && isCopyAvailable()) {
        const long anchor = send(SCI_GETANCHOR);
        const long current = send(SCI_GETCURRENTPOS);
        from = int(send(SCI_LINEFROMPOSITION, std::min(anchor, current)));
        to = int(send(SCI_LINEFROMPOSITION, std::max(anchor, current)));
    }
    if (!qsci->printRange(this, from, to)) {
        QString why = QStringLiteral("the printer could not be started");
        if (!printer->outputFileName().isEmpty())
            why += QStringLiteral(" (output file ") + printer->outputFileName() +
                   QStringLiteral(")");
        throw Exception(IString((QStringLiteral("Printing failed: ") + why + '.').toStdString()));
    }
}

bool SckelvorWidget_2::isCopyAvailable() const
{
    return send(SCI_GETCURRENTPOS) != send(SCI_GETANCHOR);
}

// Notifications and events.

void SckelvorWidget_2::onNotify(SCNotification* n)
{
    // allFound_ is the caret position at which a double click marked the matches, or -1. The first
    // notification with the caret elsewhere removes the marks. The field is reset before clearing,
    // since clearing an indicator can itself cause a notification and would otherwise come back
    // here.
    if (allFound_ != -1 && allFound_ != send(SCI_GETCURRENTPOS)) {
        allFound_ = -1;
        send(SCI_INDICATORCLEARRANGE, 0, send(SCI_GETLENGTH));
    }
    switch (n->nmhdr.code) {
    case ::SCN_STYLENEEDED:
        // Styling starts at the beginning of the line where the styled part ends, as the
        // highlighters take whole lines and that position may lie within one.
        if (syntaxHighlighter_ || pythonHighlighter_)
            styleLines(int(send(SCI_LINEFROMPOSITION, send(SCI_GETENDSTYLED))),
                       int(send(SCI_LINEFROMPOSITION, n->position)));
        break;
    case ::SCN_CHARADDED:
        // A new line takes over the indentation of the line above. With CRLF this can run for both
        // characters; the second run sets the same indentation and caret again, so it does no
        // harm.
        if (n->ch == '\r' || n->ch == '\n') {
            const int line = currentLineNumber();
            if (line > 0) {
                const long indent = send(SCI_GETLINEINDENTATION, line - 1);
                send(SCI_SETLINEINDENTATION, line, indent);
                // Indentation is counted in columns, but made of spaces it has as many bytes as
                // columns, so the sum is the position of the first character after it.
                send(SCI_GOTOPOS, send(SCI_POSITIONFROMLINE, line) + indent);
            }
        }
        break;
    case ::SCN_SAVEPOINTREACHED:
    case ::SCN_SAVEPOINTLEFT:
        isModified_ = n->nmhdr.code == ::SCN_SAVEPOINTLEFT;
        Q_EMIT modificationChanged(isModified_);
        Q_EMIT redoAvailable(send(SCI_CANREDO) != 0);
        Q_EMIT undoAvailable(send(SCI_CANUNDO) != 0);
        break;
    case ::SCN_DOUBLECLICK: {
        // A double click selects a word, so this is normally that word; its whole-word,
        // case-sensitive matches get marked.
        const QString text = getLineOrSelection(false).first;
        allFound_ = findAll(text, QTextDocument::FindCaseSensitively |
                                      QTextDocument::FindWholeWords)
                        ? int(send(SCI_GETCURRENTPOS))
                        : -1;
        break;
    }
    case ::SCN_UPDATEUI:
        if (n->updated & (SC_UPDATE_CONTENT | SC_UPDATE_SELECTION))
            showMatchingParens();
        if (n->updated & SC_UPDATE_SELECTION) {
            Q_EMIT cursorPositionChanged();
            Q_EMIT copyAvailable(isCopyAvailable());
        }
        break;
    case ::SCN_MODIFIED:
        // More or fewer lines can change the number of digits in the line count.
        if (n->linesAdded != 0)
            updateMarginWidths();
        // This notification also reports changes of styles, indicators and folds, which must not
        // mark the text as modified.
        if (n->modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)) {
            isModified_ = true;
            Q_EMIT modificationChanged(true);
            Q_EMIT cursorPositionChanged();
        }
        break;
    case ::SCN_MARGINCLICK:
        if (n->margin == foldMargin)
            marginClick(*n);
        break;
    case ::SCN_ZOOM:
        updateMarginWidths();
        break;
    default:
        break;
    }
}

// A plain click folds or unfolds one block. With Ctrl the clicked header decides for the whole
// document: if it was open, the open blocks of level 0 are closed; if it was closed, each closed
// block at whatever depth is opened. Nested blocks keep their own state when their outer block
// closes.
void SckelvorWidget_2::marginClick(const SCNotification& n)
{
    const int line = int(send(SCI_LINEFROMPOSITION, n.position));
    if (!(send(SCI_GETFOLDLEVEL, line) & SC_FOLDLEVELHEADERFLAG))
        return;
    if (!(n.modifiers & SCMOD_CTRL)) {
        send(SCI_TOGGLEFOLD, line);
        return;
    }
    // Taken before the loop, which may toggle the clicked line itself.
    const bool expanded = send(SCI_GETFOLDEXPANDED, line) != 0;
    const int count = lineCount();
    for (int i = 0; i < count; ++i) {
        const long level = send(SCI_GETFOLDLEVEL, i);
        if (!(level & SC_FOLDLEVELHEADERFLAG))
            continue;
        const bool isExpanded = send(SCI_GETFOLDEXPANDED, i) != 0;
        // Level 0 is the outermost because the levels carry no base offset.
        if (expanded ? ((level & SC_FOLDLEVELNUMBERMASK) == 0 && isExpanded) : !isExpanded)
            send(SCI_TOGGLEFOLD, i);
    }
}

void SckelvorWidget_2::mousePressEvent(QMouseEvent* event)
{
    ScintillaEditBase::mousePressEvent(event);
}

void SckelvorWidget_2::wheelEvent(QWheelEvent* event)
{
    // Ctrl must be the sole one of the three modifiers for zooming; Ctrl+Shift, for example, goes
    // on to the normal scrolling.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers() &
                                       (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier) {
        send(event->angleDelta().y() > 0 ? SCI_ZOOMIN : SCI_ZOOMOUT);
        event->accept();
        return;
    }
    ScintillaEditBase::wheelEvent(event);
}

void SckelvorWidget_2::keyPressEvent(QKeyEvent* event)
{
    ScintillaEditBase::keyPressEvent(event);
}

// Activates the first inactive page among the parents before Scintilla handles the focus. A page
// that is already active does not end the search, so an inactive page around it is activated too.
void SckelvorWidget_2::focusInEvent(QFocusEvent* event)
{
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        auto* page = dynamic_cast<kelvor::IPage*>(p);
        if (page && !page->isActive()) {
            page->activate();
            break;
        }
    }
    ScintillaEditBase::focusInEvent(event);
}

void SckelvorWidget_2::paintEvent(QPaintEvent* event)
{
    if (!inlineHelpButtonEnabled_) {
        setViewportMargins(0, 0, 0, 0);
        ScintillaEditBase::paintEvent(event);
        inlineHelpButton_->hide();
        return;
    }
    const int h = pixelLineHeight();
    // Reserves a strip on the right, as wide as a line is high, before the text is painted, so the
    // button does not cover text.
    setViewportMargins(0, 0, h, 0);
    ScintillaEditBase::paintEvent(event);
    const int scroll = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    const int y = int(send(SCI_POINTYFROMPOSITION, 0, send(SCI_GETCURRENTPOS)));
    // Scintilla gives the caret's height relative to the viewport, while the button is a child of
    // the whole widget.
    const QPoint at = viewport()->mapTo(this, QPoint(0, y));
    // In a widget 800 wide with a scroll bar of 17 and a line height of 16, the button starts at
    // 800 - 17 - 16 = 767.
    inlineHelpButton_->move(width() - scroll - h, at.y());
    inlineHelpButton_->setMaximumSize(h, h);
    inlineHelpButton_->show();
}

// Text.

QByteArray SckelvorWidget_2::lineBytes(int line) const
{
    // The result includes the line end. Empty last lines and lines outside the document give an
    // empty array. SCI_GETLINE writes no terminating zero, so the buffer has a spare byte that is
    // cut off again.
    const long len = send(SCI_LINELENGTH, line);
    if (len <= 0)
        return QByteArray();
    QByteArray bytes(int(len) + 1, '\0');
    send(SCI_GETLINE, line, ptr(bytes.data()));
    bytes.resize(int(len));
    return bytes;
}

// The packed form of the highlighter's state; CommonHighlightInfo::intToLineState unpacks it.
int SckelvorWidget_2::lineState(int line) const
{
    return int(send(SCI_GETLINESTATE, line));
}

void SckelvorWidget_2::setText(const QString& text)
{
    // The line ends are converted here first: Scintilla's own conversion inserts one character
    // at a time, which takes minutes on a file of 100000 LF lines. What is left for
    // SCI_CONVERTEOLS is a scan that changes nothing.
    const long mode = send(SCI_GETEOLMODE);
    const QString eol = mode == SC_EOL_CRLF ? QStringLiteral("\r\n")
                        : mode == SC_EOL_CR ? QStringLiteral("\r")
                                            : QStringLiteral("\n");
    QString converted;
    // Leaves room for the characters that CRLF adds, so a text with lines of ordinary length needs
    // few reallocations.
    converted.reserve(text.size() + text.size() / 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            // A CRLF pair is one line end, so its second half is skipped. With CRLF as the mode,
            // "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n"; without the skip the first line end would
            // be doubled.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            converted += eol;
        } else if (c == QLatin1Char('\n')) {
            converted += eol;
        } else {
            converted += c;
        }
    }
    const QByteArray bytes = converted.toUtf8();
    send(SCI_SETTEXT, 0, ptr(bytes.constData()));
    send(SCI_CONVERTEOLS, mode);
}

QString SckelvorWidget_2::getText() const
{
    // The length counts the terminating zero: one more than the document's bytes.
    const long len = send(SCI_GETLENGTH) + 1;
    QByteArray bytes(int(len), '\0');
    send(SCI_GETTEXT, len, ptr(bytes.data()));
    return QString::fromUtf8(bytes.constData());
}

// Files get LF line ends although the editor holds CRLF. A carriage return standing alone is left
// as it is.
QString SckelvorWidget_2::getTextForFileSave() const
{
    return getText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

long SckelvorWidget_2::length() const
{
    return send(SCI_GETLENGTH);
}

void SckelvorWidget_2::clearAll()
{
    send(SCI_CLEARALL);
}

void SckelvorWidget_2::selectAll()
{
    send(SCI_SETSEL, 0, -1);
}

void SckelvorWidget_2::copy()
{
    send(SCI_COPY);
}

void SckelvorWidget_2::cut()
{
    send(SCI_CUT);
}

void SckelvorWidget_2::undo()
{
    send(SCI_UNDO);
}

void SckelvorWidget_2::redo()
{
    send(SCI_REDO);
}

void SckelvorWidget_2::paste()
{
    send(SCI_PASTE);
    // Brings pasted text with other line ends to the document's mode.
    send(SCI_CONVERTEOLS, send(SCI_GETEOLMODE));
}

bool SckelvorWidget_2::canPaste() const
{
    return send(SCI_CANPASTE) != 0;
}

bool SckelvorWidget_2::canUndo() const
{
    return send(SCI_CANUNDO) != 0;
}

bool SckelvorWidget_2::canRedo() const
{
    return send(SCI_CANREDO) != 0;
}

void SckelvorWidget_2::copyLineAtCursor()
{
    send(SCI_LINECOPY);
}

void SckelvorWidget_2::cutLineAtCursor()
{
    send(SCI_LINECUT);
}

bool SckelvorWidget_2::isColumnarSelection() const
{
    const long mode = send(SCI_GETSELECTIONMODE);
    return mode == SC_SEL_RECTANGLE || mode == SC_SEL_THIN;
}

int SckelvorWidget_2::currentLineNumber() const
{
    return int(send(SCI_LINEFROMPOSITION, send(SCI_GETCURRENTPOS)));
}

// Counts from 0 and advances a tab to its next stop, so it can be larger than the byte offset in
// the line.
int SckelvorWidget_2::currentColumnNumber() const
{
    return int(send(SCI_GETCOLUMN, send(SCI_GETCURRENTPOS)));
}

QString SckelvorWidget_2::currentLine(long long* posnInLine) const
{
    // The first call, without a buffer, just asks for the size; the second fills the buffer and
    // returns the caret's offset in the line.
    const long len = send(SCI_GETCURLINE, 0, 0) + 1;
    QByteArray bytes(int(len), '\0');
    const long caret = send(SCI_GETCURLINE, len, ptr(bytes.data()));
    if (posnInLine)
        *posnInLine = caret;
    // One character per byte, unlike getLine, so *posnInLine can be used directly as an index into
    // this string.
    return QString::fromLatin1(bytes.constData());
}

int SckelvorWidget_2::lineCount() const
{
    return int(send(SCI_GETLINECOUNT));
}

int SckelvorWidget_2::linePosition(int line) const
{
    return int(send(SCI_POSITIONFROMLINE, line));
}

QString SckelvorWidget_2::getLine(int line) const
{
    return QString::fromUtf8(lineBytes(line));
}

void SckelvorWidget_2::moveCursor(unsigned long long position)
{
    send(SCI_GOTOPOS, position);
}

// The start becomes the anchor and the end the caret.
void SckelvorWidget_2::setSelection(unsigned long long startPosition,
                                    unsigned long long endPosition)
{
    send(SCI_SETSEL, startPosition, long(endPosition));
}

QPair<long, long> SckelvorWidget_2::getSelection() const
{
    return {send(SCI_GETSELECTIONSTART), send(SCI_GETSELECTIONEND)};
}

void SckelvorWidget_2::getSelStartAndEnd(long long* selStart, long long* selEnd) const
{
    *selStart = send(SCI_GETSELECTIONSTART);
    *selEnd = send(SCI_GETSELECTIONEND);
}

// maxLength counts UTF-8 bytes; a negative value means no limit.
QString SckelvorWidget_2::selectedText(int maxLength) const
{
    QByteArray bytes = textRange(send(SCI_GETSELECTIONSTART), send(SCI_GETSELECTIONEND));
    if (maxLength >= 0 && bytes.size() > maxLength) {
        bytes.truncate(maxLength);
        // A character cut at the limit goes whole, so the text stays valid UTF-8.
        int lead = int(bytes.size());
        // Steps back over continuation bytes to the lead byte of the last character. With a limit
        // of 4, "abcé" (5 bytes) is cut after the first byte of "é"; that lead byte announces 2
        // bytes but just 1 is left, so it is dropped and "abc" remains.
        while (lead > 0 && bytes.size() - lead < 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const uchar first = uchar(bytes[lead - 1]);
            const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (length > bytes.size() - lead + 1)
                bytes.truncate(lead - 1);
        }
    }
    return QString::fromUtf8(bytes);
}

// A negative colBegin selects the whole line without its line end, a negative colEnd up to that
// end. Columns count tabs at their width. The caret has to be moved first, since that collapses
// the old selection, which the last call then extends.
void SckelvorWidget_2::selectLine(int lineNumber, int colBegin, int colEnd)
{
    long end = 0;
    if (colBegin < 0) {
        send(SCI_GOTOLINE, lineNumber);
        end = send(SCI_GETLINEENDPOSITION, lineNumber);
    } else {
        send(SCI_GOTOPOS, send(SCI_FINDCOLUMN, lineNumber, colBegin));
        end = colEnd < 0 ? send(SCI_GETLINEENDPOSITION, lineNumber)
                         : send(SCI_FINDCOLUMN, lineNumber, colEnd);
    }
    send(SCI_SETSELECTIONEND, end);
}

// Meant for the duration of one jump: callers restore caretPolicy_ and caretSlop_ afterwards. The
// flag is added, not combined by or, so caretPolicy_ must not contain CARET_STRICT already.
void SckelvorWidget_2::setYCaretPolicyStrict()
{
    send(SCI_SETYCARETPOLICY, caretPolicy_ + CARET_STRICT, 50);
}

// The strict policy has to be in force before the caret moves, as it governs the scrolling that
// follows. The visibility call also opens folds that hide the line.
void SckelvorWidget_2::goToLine(int line)
{
    setYCaretPolicyStrict();
    send(SCI_GOTOLINE, line);
    send(SCI_ENSUREVISIBLEENFORCEPOLICY, line);
    send(SCI_SETYCARETPOLICY, caretPolicy_, caretSlop_);
}

void SckelvorWidget_2::goToFirstError()
{
    if (!syntaxHighlighter_)
        return;
    // A value of -1 left in either variable means there is no error to go to, and the caret stays
    // put.
    int line = -1;
    int column = -1;
    syntaxHighlighter_->firstError(&line, &column);
    if (line == -1 || column == -1)
        return;
    const long start = send(SCI_POSITIONFROMLINE, line);
    if (start == -1)
        return;
    setYCaretPolicyStrict();
    send(SCI_GOTOPOS, start + column);
    send(SCI_ENSUREVISIBLEENFORCEPOLICY, line);
    send(SCI_SETYCARETPOLICY, caretPolicy_, caretSlop_);
}

// Collapses the selection at the start of the line that lies plus lines below the caret's, or
// above it for a negative value, and returns that line's number.
int SckelvorWidget_2::moveCursorToStartOfLine(int plus)
{
    const int line = currentLineNumber() + plus;
    const long p = send(SCI_POSITIONFROMLINE, line);
    send(SCI_SETSELECTIONSTART, p);
    send(SCI_SETSELECTIONEND, p);
    return line;
}

// The result is as recent as the line's last colouring, since it comes from the stored state.
// isContinuationLine may be null.
int SckelvorWidget_2::getIndentationLevel(int lineNumber, bool* isContinuationLine) const
{
    CommonHighlightInfo::LineState ls;
    CommonHighlightInfo::intToLineState(lineState(lineNumber), &ls);
    if (isContinuationLine)
        *isContinuationLine = ls.isContinued_;
    return int(ls.nestLevel_);
}

// Returns the text to work on and the caret's offset in it. A selection is cut at its last
// continuation mark and comes with -1. Otherwise, or when keepLineWithSelection is set, the
// caret's line is joined with the lines it continues and the lines that continue it.
QPair<QString, int> SckelvorWidget_2::getLineOrSelection(bool keepLineWithSelection) const
{
    static const QString mark = QStringLiteral("...");
    const long caret = send(SCI_GETCURRENTPOS);
    const int line = int(send(SCI_LINEFROMPOSITION, caret));
    QString selection;
    if (!keepLineWithSelection)
        selection = QString::fromUtf8(
            textRange(send(SCI_GETSELECTIONSTART), send(SCI_GETSELECTIONEND)));
    if (!selection.isEmpty()) {
        const int at = selection.lastIndexOf(mark);
        if (at >= 0)
            selection.truncate(at);
        return {selection, -1};
    }
    QString text = getLine(line);
    int offset = int(caret - send(SCI_POSITIONFROMLINE, line));
    for (int k = line - 1; k >= 0; --k) {
        QString above = getLine(k);
        const int at = above.lastIndexOf(mark);
        if (at < 0)
            break;
        // What follows the mark is dropped, and the offset grows by the part put in front plus the
        // space. With "plot x, ..." above and the caret at 2 in "  y", the text becomes "plot x,
        // y" and the offset 2 + 7 + 1 = 10.
        above = above.left(at).trimmed();
        text = above + QLatin1Char(' ') + text;
        offset += int(above.size()) + 1;
    }
    const int count = lineCount();
    // The parts from above have lost their marks, so a mark found here belongs to the end of the
    // text. It is cut off before the test for the last line, so it disappears even when no line
    // follows.
    for (int next = line + 1; text.contains(mark); ++next) {
        const int at = text.lastIndexOf(mark);
        text.truncate(at);
        // A caret within or behind the removed mark moves to the end of what is left.
        if (at < offset)
            offset = int(text.size());
        if (next >= count)
            break;
        text += QLatin1Char(' ') + getLine(next).trimmed();
    }
    return {text, offset};
}

// Looks at the caret's line even when the selection covers other lines.
bool SckelvorWidget_2::getLineOrSelectionIsTavi() const
{
    CommonHighlightInfo::LineState ls;
    CommonHighlightInfo::intToLineState(lineState(currentLineNumber()), &ls);
    return ls.isInTAVI();
}

// Both pointers must be valid. They are written even when there is no word at the caret, in which
// case the text is a null string.
QString SckelvorWidget_2::getWordAtInsertionPoint(long long* selStart, long long* selEnd) const
{
    const long caret = send(SCI_GETCURRENTPOS);
    *selStart = send(SCI_WORDSTARTPOSITION, caret, 1);
    *selEnd = send(SCI_WORDENDPOSITION, caret, 1);
    if (*selStart >= *selEnd)
        return QString();
    return QString::fromUtf8(textRange(long(*selStart), long(*selEnd)));
}

void SckelvorWidget_2::insertText(const QString& text, int cpos, bool lookForSpace, bool)
{
    QString insert = text;
    const long caret = send(SCI_GETCURRENTPOS);
    if (caret > 0 && lookForSpace) {
        // Looks at one byte. If that is the tail of a longer character, it decodes to a
        // replacement character, which is no space, so a space is still added.
        const QString before = QString::fromUtf8(textRange(caret - 1, caret));
        if (!before.isEmpty() && !before[0].isSpace()) {
            insert.prepend(QLatin1Char(' '));
            if (cpos != -1)
                ++cpos;
        }
    }
    const QByteArray bytes = insert.toUtf8();
    // Position -1 means the caret, which stays in front of the inserted text; cpos is therefore
    // added to an unchanged position. Inserting "sin()" with cpos 4 right after a letter gives "
    // sin()" with cpos 5, between the parentheses. With cpos -1 the caret stays in front.
    send(SCI_INSERTTEXT, ulong(-1), ptr(bytes.constData()));
    if (cpos != -1 && cpos <= insert.size()) {
        const long p = send(SCI_GETCURRENTPOS) + cpos;
        send(SCI_SETANCHOR, p);
        send(SCI_SETCURRENTPOS, p);
    }
    send(SCI_SCROLLCARET);
}

void SckelvorWidget_2::insertNewline()
{
    send(SCI_INSERTTEXT, send(SCI_GETCURRENTPOS), ptr(" \n"));
}

// number counts bytes and must not exceed the caret position, or the range would start before the
// document.
void SckelvorWidget_2::deleteToLeft(unsigned long long number)
{
    send(SCI_DELETERANGE, send(SCI_GETCURRENTPOS) - long(number), long(number));
}

void SckelvorWidget_2::scrollCaret()
{
    send(SCI_SCROLLCARET);
}

// Search.

namespace {

// The direction is not among these flags: find searches backwards by giving a start behind the
// end.
int searchFlags(QTextDocument::FindFlags options)
{
    int flags = 0;
    if (options & QTextDocument::FindWholeWords)
        flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    if (options & QTextDocument::FindCaseSensitively)
        flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    return flags;
}

} // namespace

bool SckelvorWidget_2::find(const QString& exp, QTextDocument::FindFlags options, bool findNext,
                            bool wrap, bool regEx)
{
    const long s = send(SCI_GETSELECTIONSTART);
    const long e = send(SCI_GETSELECTIONEND);
    // Steps one byte past the edge of the selection so the current match is not found again. With
    // "aa" selected at 0 in "aaaa", the search starts at 1 and finds the overlapping match there.
    const long h = e > s && findNext ? 1 : 0;
    int flags = searchFlags(options);
    if (regEx)
        flags |= SCFIND_REGEXP;
    const bool backward = options & QTextDocument::FindBackward;
    const QByteArray bytes = exp.toUtf8();
    const long n = bytes.size();
    const long docLength = send(SCI_GETLENGTH);
    long matchEnd = 0;
    long found = backward ? findText(e - h, 0, bytes, flags, &matchEnd)
                          : findText(s + h, docLength, bytes, flags, &matchEnd);
    if (found < 0) {
        if (!wrap)
            return false;
        // The wrapped search goes slightly beyond where the first one began, so matches across
        // that point count. With the selection starting at 10 and 3 bytes to find, it runs from 0
        // to 14 and can return the current match when it is the sole one.
        found = backward ? findText(docLength, std::max(0L, e - n - 1), bytes, flags, &matchEnd)
                         : findText(0, std::min(docLength, s + n + 1), bytes, flags, &matchEnd);
        if (found < 0)
            return false;
    }
    send(SCI_SETSEL, found, matchEnd);
    // Both ends are made visible, since a match may reach into a second folded line.
    send(SCI_ENSUREVISIBLE, send(SCI_LINEFROMPOSITION, found));
    send(SCI_ENSUREVISIBLEENFORCEPOLICY, send(SCI_LINEFROMPOSITION, matchEnd));
    return true;
}

bool SckelvorWidget_2::findAll(const QString& exp, QTextDocument::FindFlags options)
{
    // Clearing and filling act on the current indicator, so it has to be chosen first. An empty
    // search text thus just removes the old marks.
    send(SCI_SETINDICATORCURRENT, findAllIndicator);
    send(SCI_INDICATORCLEARRANGE, 0, send(SCI_GETLENGTH));
    if (exp.isEmpty())
        return false;
    const QByteArray bytes = exp.toUtf8();
    const int flags = searchFlags(options);
    const long docLength = send(SCI_GETLENGTH);
    bool any = false;
    long from = 0;
    while (from < docLength) {
        long matchEnd = 0;
        const long found = findText(from, docLength, bytes, flags, &matchEnd);
        // A match without length would leave the start where it is and the loop would not end.
        if (found < 0 || matchEnd <= found)
            break;
        send(SCI_INDICATORFILLRANGE, found, matchEnd - found);
        any = true;
        // Going on behind the match leaves out overlaps: "aa" in "aaaa" is marked at 0 and 2, not
        // at 1.
        from = matchEnd;
    }
    return any;
}

// Works through the target range, not the selection, and returns the end of the new text, from
// which a caller can go on. Replacing 10 to 13 by 5 bytes returns 15.
long SckelvorWidget_2::replaceRange(long start, long end, const QByteArray& text)
{
    send(SCI_SETTARGETRANGE, ulong(start), end);
    send(SCI_REPLACETARGET, ulong(text.size()), ptr(text.constData()));
    return send(SCI_GETTARGETEND);
}

void SckelvorWidget_2::setReplacementIndicator(int startPosn, int length)
{
    send(SCI_SETINDICATORCURRENT, replacementIndicator);
    send(SCI_INDICATORFILLRANGE, startPosn, length);
}

void SckelvorWidget_2::clearReplacementIndicator()
{
    send(SCI_SETINDICATORCURRENT, replacementIndicator);
    send(SCI_INDICATORCLEARRANGE, 0, send(SCI_GETLENGTH));
}

// Brace matching.

void SckelvorWidget_2::showMatchingParens()
{
    // Openers and closers correspond by index: "[" and "]" are both at 2.
    static const QByteArray openers = "(<[{";
    static const QByteArray closers = ")>]}";
    // Removes the previous highlight first, so each of the early returns below leaves no bracket
    // lit.
    send(SCI_BRACEBADLIGHT, ulong(-1));
    const long c = send(SCI_GETCURRENTPOS);
    const long a = send(SCI_GETANCHOR);
    const auto charAt = [&](long p) { return char(send(SCI_GETCHARAT, p)); };
    const auto isBracket = [&](char ch) {
        return ch && (openers.contains(ch) || closers.contains(ch));
    };
    long p = -1;
    // One selected character has to be the bracket itself. Without a selection the character
    // behind the caret is tried before the one in front of it; longer selections show nothing.
    if (std::labs(c - a) == 1) {
        p = std::min(c, a);
        if (!isBracket(charAt(p)))
            return;
    } else if (c == a) {
        if (isBracket(charAt(c)))
            p = c;
        else if (c > 0 && isBracket(charAt(c - 1)))
            p = c - 1;
        else
            return;
    } else {
        return;
    }
    const char bracket = charAt(p);
    const bool opening = openers.contains(bracket);
    const int pair = opening ? openers.indexOf(bracket) : closers.indexOf(bracket);
    const char open = openers[pair];
    const char close = closers[pair];
    const int line = int(send(SCI_LINEFROMPOSITION, p));
    const long lineStart = send(SCI_POSITIONFROMLINE, line);
    long o = p - lineStart;

    QByteArray collected;
    long collectedStart = lineStart;
    CommonHighlightInfo::LineState state;
    if (opening) {
        if (send(SCI_LINELENGTH, line) > maxBraceBytes)
            return;
        collected = lineBytes(line);
        CommonHighlightInfo::intToLineState(lineState(line), &state);
        // The partner may be on a continuation line, so the lines are joined for as long as the
        // state says the command goes on. Commands beyond the byte limit get no highlight, which
        // bounds the work done at each caret move.
        for (int next = line + 1; state.isContinued_ && next < lineCount(); ++next) {
            if (collected.size() + send(SCI_LINELENGTH, next) > maxBraceBytes)
                return;
            collected += lineBytes(next);
            CommonHighlightInfo::intToLineState(lineState(next), &state);
        }
    } else {
        int first = line;
        // For a closing bracket the search runs backwards, so this finds the line on which the
        // command begins.
        while (first > 0) {
            CommonHighlightInfo::LineState above;
            CommonHighlightInfo::intToLineState(lineState(first - 1), &above);
            if (!above.isContinued_)
                break;
            --first;
        }
        if (first > 0)
            CommonHighlightInfo::intToLineState(lineState(first - 1), &state);
        else if (line > 0)
            CommonHighlightInfo::intToLineState(lineState(0), &state);
        for (int k = first; k <= line; ++k) {
            if (collected.size() + send(SCI_LINELENGTH, k) > maxBraceBytes)
                return;
            // Turns the offset within the line into one within the joined text: two lines of 20
            // and 15 bytes above an offset of 4 give 39.
            if (k < line)
                o += send(SCI_LINELENGTH, k);
            collected += lineBytes(k);
        }
        collectedStart = send(SCI_POSITIONFROMLINE, first);
    }

    // One character per byte keeps the indices of text, fmt and collected equal, so each converts
    // to a document position by adding collectedStart.
    const QString text = QString::fromLatin1(collected);
    QByteArray fmt(text.size() + 1, ' ');
    fmt[text.size()] = 0;
    Highlighter::categorizeText(text, int(text.size()), state, fmt, nullptr);
    // Brackets inside quoted strings and comments take no part in the count.
    const auto skipped = [&](long i) {
        return fmt[int(i)] == Highlighter::fmtQuotedString || fmt[int(i)] == Highlighter::fmtComment;
    };
    if (o < 0 || o >= text.size())
        return;
    // Counts open pairs of the same kind; other kinds are ignored. In "(a(b)c)", starting at the
    // first bracket, the one at 2 raises depth to 1, the one at 4 brings it back to 0, and the one
    // at 6 meets depth 0 and is the partner.
    int depth = 0;
    if (opening) {
        for (long i = o + 1; i < text.size(); ++i) {
            if (skipped(i))
                continue;
            const char ch = collected[int(i)];
            if (ch == open)
                ++depth;
            else if (ch == close && depth-- == 0) {
                showMatchingParens(int(p), int(collectedStart + i));
                return;
            }
        }
    } else {
        // The same count with the roles swapped, from the bracket back to the start of the
        // command.
        for (long i = o - 1; i >= 0; --i) {
            if (skipped(i))
                continue;
            const char ch = collected[int(i)];
            if (ch == close)
                ++depth;
            else if (ch == open && depth-- == 0) {
                showMatchingParens(int(collectedStart + i), int(p));
                return;
            }
        }
    }
}

// The brace style replaces the text's own style, so it copies the left bracket's colours and font
// attributes and changes just the background. On white that becomes a gray of 255 - 40 = 215. The
// right bracket is shown with the same style.
void SckelvorWidget_2::showMatchingParens(int posnLeft, int posnRight)
{
    const long s = send(SCI_GETSTYLEAT, posnLeft);
    send(SCI_STYLESETBACK, STYLE_BRACELIGHT,
         getContrastingGray(send(SCI_STYLEGETBACK, s), 40));
    send(SCI_STYLESETFORE, STYLE_BRACELIGHT, send(SCI_STYLEGETFORE, s));
    send(SCI_STYLESETBOLD, STYLE_BRACELIGHT, send(SCI_STYLEGETBOLD, s));
    send(SCI_STYLESETITALIC, STYLE_BRACELIGHT, send(SCI_STYLEGETITALIC, s));
    send(SCI_STYLESETUNDERLINE, STYLE_BRACELIGHT, send(SCI_STYLEGETUNDERLINE, s));
    send(SCI_BRACEHIGHLIGHT, posnLeft, posnRight);
}
