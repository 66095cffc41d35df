// The Python highlighter.
#include "guilib/src/pythonsyntaxhighlighter.h"

#include "guilib/src/sckelvorwidget_2.h"

using Q = QsciScintillaBase;

namespace {

// These numbers index basicStyles_ and are also the style numbers sent to the widget, so they must
// move together with that list.
const int commentFormat = 8;
const int singleStringFormat = 5;
const int doubleStringFormat = 6;
const int tripleStringFormat = 7;
const int braceFormat = 4;

// The next delimiter hit at or after from that is not one of the recorded positions; -1 when
// none. *length gets the hit's length.
int pythonNextDelimiter(const QString& text, const QRegExp& delimiter, int from,
                        const QVector<int>& recorded, int* length)
{
    // A copy, because a search stores its match in the QRegExp object. A recorded hit is stepped
    // over by three characters: with 4 and 8 recorded for x = '''a''', the search meets 4, resumes
    // at 7, meets 8, resumes at 11 and returns -1.
    QRegExp re = delimiter;
    int at = re.indexIn(text, from);
    while (at >= 0 && recorded.contains(at))
        at = re.indexIn(text, at + 3);
    if (at >= 0 && length)
        *length = re.matchedLength();
    return at;
}

} // namespace

QTextCharFormat PythonSyntaxHighlighter::getTextCharFormat(const QString& colorName,
                                                          const QString& style)
{
    QTextCharFormat format;
    format.setForeground(QColor(colorName));
    format.setBackground(QColor(QStringLiteral("white")));
    if (style.contains(QLatin1String("bold"), Qt::CaseInsensitive))
        format.setFontWeight(75);
    if (style.contains(QLatin1String("italic"), Qt::CaseInsensitive))
        format.setFontItalic(true);
    return format;
}

// The cast picks the base constructor that takes a parent object, not a text document. The word,
// operator and brace lists must be filled before initializeRules turns them into rules_.
PythonSyntaxHighlighter::PythonSyntaxHighlighter(SckelvorWidget_2* scintObj)
    : QSyntaxHighlighter(static_cast<QObject*>(scintObj)), scintObj_(scintObj)
{
    scintObj_->setPythonSyntaxHighlighter(this);
    keywords_ = QStringLiteral("and,as,assert,break,class,continue,def,del,elif,else,except,exec,"
                               "finally,for,from,global,if,import,in,is,lambda,not,or,pass,print,"
                               "raise,return,try,while,with,yield")
                    .split(QLatin1Char(','));
    builtIns_ =
        QStringLiteral(
            "ArithmeticError,AssertionError,AttributeError,BaseException,BufferError,BytesWarning,"
            "DeprecationWarning,EOFError,Ellipsis,EnvironmentError,Exception,False,"
            "FloatingPointError,FutureWarning,GeneratorExit,IOError,ImportError,ImportWarning,"
            "IndentationError,IndexError,KeyError,KeyboardInterrupt,LookupError,MemoryError,"
            "NameError,None,NotImplemented,NotImplementedError,OSError,OverflowError,"
            "PendingDeprecationWarning,ReferenceError,RuntimeError,RuntimeWarning,StandardError,"
            "StopIteration,SyntaxError,SyntaxWarning,SystemError,SystemExit,TabError,True,"
            "TypeError,UnboundLocalError,UnicodeDecodeError,UnicodeEncodeError,UnicodeError,"
            "UnicodeTranslateError,UnicodeWarning,UserWarning,ValueError,Warning,WindowsError,"
            "ZeroDivisionError,abs,all,any,apply,basestring,bin,bool,buffer,bytearray,bytes,"
            "callable,chr,classmethod,cmp,coerce,compile,complex,copyright,credits,delattr,dict,"
            "dir,divmod,enumerate,eval,execfile,exit,file,filter,float,format,frozenset,getattr,"
            "globals,hasattr,hash,help,hex,id,input,int,intern,isinstance,issubclass,iter,len,"
            "license,list,locals,long,map,max,memoryview,min,next,object,oct,open,ord,pow,print,"
            "property,quit,range,raw_input,reduce,reload,repr,reversed,round,set,setattr,slice,"
            "sorted,staticmethod,str,sum,super,tuple,type,unichr,unicode,vars,xrange,zip")
            .split(QLatin1Char(','));
    operators_ = QStringList{
        QStringLiteral("="),   QStringLiteral("=="),  QStringLiteral("!="),  QStringLiteral("<"),
        QStringLiteral("<="),  QStringLiteral(">"),   QStringLiteral(">="),  QStringLiteral("\\+"),
        QStringLiteral("-"),   QStringLiteral("\\*"), QStringLiteral("/"),   QStringLiteral("//"),
        QStringLiteral("%"),   QStringLiteral("\\*\\*"), QStringLiteral("\\+="), QStringLiteral("-="),
        QStringLiteral("\\*="), QStringLiteral("/="), QStringLiteral("%="),  QStringLiteral("\\^"),
        QStringLiteral("\\|"), QStringLiteral("&"),   QStringLiteral("~"),   QStringLiteral(">>"),
        QStringLiteral("<<")};
    braces_ = QStringList{QStringLiteral("\\{"), QStringLiteral("\\}"), QStringLiteral("\\("),
                          QStringLiteral("\\)"), QStringLiteral("\\["), QStringLiteral("\\]")};
    // The position in this list is the style number used by the rules: 0 keywords, 1 built-ins, 2
    // operators, 3 names after def and class, 4 braces, 5 to 7 strings, 8 comments, 9 self, 10
    // numbers, 11 the base text.
    basicStyles_ = {
        getTextCharFormat(QStringLiteral("#0000ff")),
        getTextCharFormat(QStringLiteral("#900090")),
        getTextCharFormat(QStringLiteral("red")),
        getTextCharFormat(QStringLiteral("black"), QStringLiteral("bold")),
        getTextCharFormat(QStringLiteral("darkGray")),
        getTextCharFormat(QStringLiteral("#00aa00")),
        getTextCharFormat(QStringLiteral("#00aa00")),
        getTextCharFormat(QStringLiteral("#00aa00")),
        getTextCharFormat(QStringLiteral("#adadad"), QStringLiteral("italic")),
        getTextCharFormat(QStringLiteral("#924900"), QStringLiteral("italic")),
        getTextCharFormat(QStringLiteral("#800000")),
        getTextCharFormat(QStringLiteral("black")),
    };
    triSingleQuote_ = QRegExp(QStringLiteral(R"((\b(r|u|ur|R|U|UR|Ur|uR))?''')"));
    triDoubleQuote_ = QRegExp(QStringLiteral(R"((\b(r|u|ur|R|U|UR|Ur|uR))?""")"));
    initializeRules();
}

// Rules are applied in this order and later ones paint over earlier ones, so the order decides the
// final colour: in def file( the name is first coloured as a built-in and then repainted by the
// def rule.
void PythonSyntaxHighlighter::initializeRules()
{
    const auto add = [this](const QString& pattern, int format, int nth = 0) {
        rules_.append({QRegExp(pattern), format, nth});
    };
    add(QStringLiteral(R"(\bself\b)"), 9);
    for (const QString& w : keywords_)
        add(QStringLiteral(R"(\b%1\b)").arg(w), 0);
    // The leading group keeps attribute names out: x.abs does not match because of the dot. The
    // character before a built-in belongs to the match; in (abs the brace rule below repaints the
    // parenthesis.
    for (const QString& w : builtIns_)
        add(QStringLiteral(R"(([^.'\"\\#]\b|^)%1\b)").arg(w), 1);
    // Stands before the operator, brace, number and string rules because highlightBlock cuts the
    // line at the comment, which hides its text from the rules after it.
    add(QStringLiteral(R"(#[^\n]*)"), commentFormat);
    for (const QString& o : operators_)
        add(o, 2);
    for (const QString& b : braces_)
        add(b, braceFormat);
    add(QStringLiteral(R"(\b[+-]?[0-9]+[lL]?\b)"), 10);
    add(QStringLiteral(R"(\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\b)"), 10);
    add(QStringLiteral(R"(\b[+-]?0[oO][0-7]+[lL]?\b)"), 10);
    add(QStringLiteral(R"(\b[+-]?0[bB][01]+[lL]?\b)"), 10);
    add(QStringLiteral(R"(\b[+-]?[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\b)"), 10);
    add(QStringLiteral(R"((\b[rRuU])?'[^'\\\n]*(\\.[^'\\\n]*)*'?)"), singleStringFormat);
    add(QStringLiteral(R"((\b[rRuU])?"[^"\\\n]*(\\.[^"\\\n]*)*"?)"), doubleStringFormat);
    // Follows the one-quote rules, which see ''' as an empty string and the start of another. The
    // closing delimiter must stay the last group, since highlightBlock finds it through
    // captureCount.
    add(QStringLiteral(R"((\b[rRuU])?'''[^'\\]*((\\.|'(?!''))[^'\\]*)*(''')?)"),
        tripleStringFormat);
    add(QStringLiteral(R"((\b[rRuU])?"""[^"\\]*((\\.|"(?!""))[^"\\]*)*(""")?)"),
        tripleStringFormat);
    add(QStringLiteral(R"(\bdef\b\s*(\w+))"), 3, 1);
    add(QStringLiteral(R"(\bclass\b\s*(\w+))"), 3, 1);
}

// Depends on highlightStartPos_, so setHighlightStartPos must be called for the line before
// highlightBlock reads or stores a state.
int PythonSyntaxHighlighter::lineOfStart() const
{
    return int(scintObj_->scendMessage(Q::SCI_LINEFROMPOSITION, ulong(highlightStartPos_)));
}

int PythonSyntaxHighlighter::previousBlockState()
{
    const int line = lineOfStart();
    if (line < 1)
        return -1;
    return int(scintObj_->scendMessage(Q::SCI_GETLINESTATE, ulong(line - 1)));
}

void PythonSyntaxHighlighter::setCurrentBlockState(int newState)
{
    scintObj_->scendMessage(Q::SCI_SETLINESTATE, ulong(lineOfStart()), newState);
}

// SCI_SETSTYLING works from the position given by SCI_STARTSTYLING, so the two messages belong
// together in this order. The mask 31 covers five style bits, enough for 0 to 11.
void PythonSyntaxHighlighter::style(int position, int length, int styleNumber)
{
    scintObj_->scendMessage(Q::SCI_STARTSTYLING, ulong(position), 31);
    scintObj_->scendMessage(Q::SCI_SETSTYLING, ulong(length), styleNumber);
}

// Paints in layers: base style, rules in order, then the triple-quote passes, which also settle
// the state the next line starts from. An empty text changes neither style nor state.
void PythonSyntaxHighlighter::highlightBlock(const QString& text)
{
    // Every line is styled, also one equal to the line before: the widget relies on it.
    prevLine_ = text;
    if (text.isEmpty())
        return;
    int first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    // A blank line hands on the state above it, so it does not end an open triple-quoted string.
    // On the first line this stores -1, which matchMultiline treats like 0.
    if (first == text.size()) {
        setCurrentBlockState(previousBlockState());
        return;
    }
    style(highlightStartPos_, int(text.size()), 11);

    QRegExp single = triSingleQuote_;
    QRegExp dbl = triDoubleQuote_;
    const int s = single.indexIn(text);
    const int d = dbl.indexIn(text);
    const int f = s < 0 ? d : d < 0 ? s : std::min(s, d);
    QString prefix;
    QString work = text;
    int offset = 0;
    // A delimiter that begins the line may close an earlier string, which the rules cannot tell,
    // so it is left to matchMultiline. For four spaces and '''doc''', first is 4, prefix takes 7
    // characters, work starts at doc and offset is 7.
    if (f >= 0 && f == first) {
        prefix = text.left(first + 3);
        work = text.mid(first + 3);
        offset = first + 3;
    }
    multiInStringSingle_.clear();
    multiInStringDouble_.clear();

    for (const HighlightingRule& rule : rules_) {
        QRegExp re = rule.pattern;
        int at = re.indexIn(work, 0);
        while (at >= 0) {
            const int p = re.pos(rule.nth);
            const int n = re.cap(rule.nth).size();
            if (p < 0)
                break;
            if (rule.format == doubleStringFormat || rule.format == singleStringFormat) {
                // Three quotes of the other kind inside a string open nothing later.
                const QString three = rule.format == doubleStringFormat ? QStringLiteral("'''")
                                                                        : QStringLiteral("\"\"\"");
                // Three spaces keep the length, so later positions still fit.
                for (int q = work.indexOf(three, std::max(p, 1)); q >= 0 && q < p + n - 1;
                     q = work.indexOf(three, q + 1))
                    work.replace(q, 3, QStringLiteral("   "));
            } else if (rule.format == tripleStringFormat && n >= 6 &&
                       !re.cap(re.captureCount()).isEmpty()) {
                // A string closed on this line: its delimiters are passed over by the
                // multi-line pass. One left open (the closing group empty) is not recorded, or
                // the pass would never see it open or, on the line that closes an earlier one,
                // close.
                for (int k = p; k <= p + n - 3; ++k) {
                    // A hit counts only when it starts exactly at k. Both kinds are recorded, so
                    // the """ in '''a"""b''' opens nothing, and offset turns positions in work
                    // into positions in the line.
                    QRegExp one = triSingleQuote_;
                    QRegExp two = triDoubleQuote_;
                    if (one.indexIn(work, k, QRegExp::CaretAtOffset) == k)
                        multiInStringSingle_ << k + offset;
                    else if (two.indexIn(work, k, QRegExp::CaretAtOffset) == k)
                        multiInStringDouble_ << k + offset;
                }
            } else if (rule.format == braceFormat) {
                scintObj_->scendMessage(Q::SCI_BRACEBADLIGHT, ulong(-1));
            }
            style(highlightStartPos_ + offset + p, n, rule.format);
            // The break ends this rule only; the remaining rules and the multi-line passes go on
            // with the shortened work, so quotes inside the comment open no string.
            if (rule.format == commentFormat) {
                work.truncate(p);
                break;
            }
            // Moves on by at least one character, so an empty capture cannot hold the loop in
            // place.
            const int next = p + std::max(n, 1);
            at = next <= work.size() ? re.indexIn(work, next) : -1;
        }
    }
    // Must come before the passes: they store a state only when they find or continue a string, so
    // without this the line could keep the state of an earlier run.
    setCurrentBlockState(0);
    if (!prefix.isEmpty())
        work.prepend(prefix);
    // If the line ends inside a ''' string, double quotes in it belong to that string and the
    // second pass is skipped.
    if (!matchMultiline(work, triSingleQuote_, 1, tripleStringFormat, multiInStringSingle_))
        matchMultiline(work, triDoubleQuote_, 2, tripleStringFormat, multiInStringDouble_);
}

// Styles each stretch from opening to closing delimiter and returns whether the line ends in
// inState. With state 1 above and the text end''' + x, start stays 0, the close is found at 3,
// length is 6, the state becomes 0 and the result is false. For s = '''abc, start is 4, no close
// follows, and the rest is styled with the state left at inState.
bool PythonSyntaxHighlighter::matchMultiline(const QString& text, const QRegExp& delimiter,
                                             int inState, int styleNumber,
                                             QVector<int>& multiInString)
{
    int start = 0;
    int add = 0;
    if (previousBlockState() != inState)
        start = pythonNextDelimiter(text, delimiter, 0, multiInString, &add);
    while (start >= 0) {
        int endLength = 0;
        const int end = pythonNextDelimiter(text, delimiter, start + add, multiInString, &endLength);
        int length = 0;
        if (end < 0) {
            setCurrentBlockState(inState);
            length = int(text.size()) - start;
        } else {
            setCurrentBlockState(0);
            length = end - start + endLength;
        }
        style(highlightStartPos_ + start, length, styleNumber);
        start = pythonNextDelimiter(text, delimiter, start + length, multiInString, &add);
    }
    return scintObj_->scendMessage(Q::SCI_GETLINESTATE, ulong(lineOfStart())) == inState;
}
