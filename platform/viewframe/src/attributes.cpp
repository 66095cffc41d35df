/*
 * Implements the attributes for text, marks, scales, exponents, indices, slots, series, axes and
 * polygons, each a record of values with setters, command words, archive and settings access. A
 * change is made on a copy of the record and handed to commit, which drops it when equal and
 * otherwise stores it and emits changed(). Series and axis contain the line, mark and exponent
 * records and reuse their limits and word readers. The command switches write words that modify
 * reads, so the two must be changed together.
 */
#include "viewframe/src/attributes.h"

#include "viewframe/src/attvalues.h"
#include "viewframe/src/viewtext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kelvorxd {

using kelvor::IParse;
namespace av = attvalues;

// The members every attribute defines alike; commit is the attribute's own.
#define KELVOR_ATTRIBUTE_DEFINITIONS(Class)                                                        \
    Class& Class::operator=(const Class& other)                                                    \
    {                                                                                              \
        if (this != &other)                                                                        \
            commit(other.v_);                                                                      \
        return *this;                                                                              \
    }                                                                                              \
    void Class::save(kelvor::Archive2& a) const { av::save(a, v_); }                               \
    bool Class::restore(kelvor::Archive2& a, uint64_t label)                                       \
    {                                                                                              \
        return av::restore(a, label, v_, pending_, [this](const Values& v) { commit(v); });        \
    }                                                                                              \
    void Class::store(const QString& key, QSettings& settings) const { av::store(settings, key, v_); } \
    void Class::load(const QString& key, QSettings& settings) { commit(av::load(settings, key, v_)); }

// A commit that emits changed() when the value differs.
#define KELVOR_ATTRIBUTE_COMMIT(Class)                                                             \
    void Class::commit(const Values& v)                                                            \
    {                                                                                              \
        if (v == v_)                                                                               \
            return;                                                                                \
        v_ = v;                                                                                    \
        Q_EMIT changed();                                                                          \
    }

// Sets one field of a copy and commits it.
#define KELVOR_ATTRIBUTE_SET(expr)                                                                 \
    do {                                                                                           \
        Values v = v_;                                                                             \
        expr;                                                                                      \
        commit(v);                                                                                 \
    } while (false)

// ---- AttText

namespace {
// The place of a word is the stored style number; the reader's choice is one higher, as it counts
// from 1.
const char* const attTextStyles = "normal,bold,italic,bold-italic";
QString attTextStyleWord(int style)
{
    return QString::fromLatin1(attTextStyles).split(QLatin1Char(','))[std::clamp(style, 0, 3)];
}
} // namespace

AttText::AttText(QObject* parent) : Entity(parent) {}
void AttText::Values::limit(Values& v)
{
    // The same ranges as in setSize and setStyle, for records whose values did not come through
    // the setters.
    v.size_ = std::clamp(v.size_, 1, maxSize_);
    v.style_ = std::clamp(v.style_, 0, 3);
}
AttText::~AttText() = default;
// This macro supplies everything but commit. AttText writes its own below because it has signals
// for the text and the flag besides changed().
KELVOR_ATTRIBUTE_DEFINITIONS(AttText)

void AttText::commit(const Values& v)
{
    if (v == v_)
        return;
    // The old values are kept and the new ones stored before anything is emitted, so a slot that
    // asks the attribute sees the complete new state. The specific signals come first, changed()
    // last.
    const Values old = v_;
    v_ = v;
    if (old.text_ != v_.text_)
        Q_EMIT textChanged(v_.text_);
    if (old.on_ != v_.on_)
        Q_EMIT boolChanged(v_.on_);
    Q_EMIT changed();
}

// The text is taken over only when uses is true; switching the use off leaves the stored text as
// it was.
void AttText::setUsesText(bool uses, const QString& text)
{
    usesText_ = uses;
    if (uses)
        setText(text);
}

void AttText::setText(const QString& text) { KELVOR_ATTRIBUTE_SET(v.text_ = text); }
void AttText::setBool(bool on) { KELVOR_ATTRIBUTE_SET(v.on_ = on); }
void AttText::setSize(int size) { KELVOR_ATTRIBUTE_SET(v.size_ = std::clamp(size, 1, maxSize_)); }
void AttText::setFamily(const QString& family) { KELVOR_ATTRIBUTE_SET(v.family_ = family); }
void AttText::setStyle(Style style) { KELVOR_ATTRIBUTE_SET(v.style_ = std::clamp(int(style), 0, 3)); }
void AttText::setColor(const QColor& colour) { KELVOR_ATTRIBUTE_SET(v.colour_ = colour); }

// With a reference width the size means thousandths of that width, in pixels: size 20 at width 500
// gives 10 pixels. Without one, zero or less, it is a point size.
QFont AttText::getFont(int refWidth) const
{
    QFont font(v_.family_);
    // The lower bound matters for small windows: size 1 at width 300 is 0.3, which rounds to 0,
    // and Qt takes no pixel size of 0.
    if (refWidth > 0)
        font.setPixelSize(std::max(1, int(std::lround(double(v_.size_) * refWidth / 1000.0))));
    else
        font.setPointSize(v_.size_);
    // Bold italic is a style of its own, not a combination of bits, so both tests have to name it.
    font.setBold(v_.style_ == BoldStyle || v_.style_ == BoldItalicStyle);
    font.setItalic(v_.style_ == ItalicStyle || v_.style_ == BoldItalicStyle);
    return font;
}

bool AttText::modify(const IParse& par)
{
    // Each word comes with the flag that says whether this attribute takes it. The case numbers
    // below follow the whole list, unused words included, so a new word belongs at the end or the
    // cases must be renumbered.
    const std::string words = av::table({{"on", usesBool_}, {"off", usesBool_}, {"text", usesText_},
                                         {"size", usesSize_}, {"family", usesFamily_},
                                         {"style", usesStyle_}, {"color", usesColor_}});
    Values v = v_;
    const bool any = av::readWords(par, words, [&](uint32_t word) {
        switch (word) {
        case 1:
            v.on_ = true;
            break;
        case 2:
            v.on_ = false;
            break;
        case 3:
            v.text_ = av::readString(par);
            break;
        case 4:
            v.size_ = av::readInt(par, "size", 1, maxSize_);
            break;
        case 5:
            v.family_ = av::readString(par);
            break;
        case 6:
            // readChoice counts from 1: "bold" is choice 2 and is stored as 1.
            v.style_ = int(av::readChoice(par, attTextStyles)) - 1;
            break;
        case 7:
            v.colour_ = av::readColor(par);
            break;
        default:
            break;
        }
    });
    // One commit after the last word, so "size 20 color red" gives at most one changed().
    commit(v);
    return any;
}

// Words of unused values are left out, because modify does not take them either.
QStringList AttText::getCommandSwitches() const
{
    QStringList out;
    if (usesBool_)
        out << av::onOff(v_.on_);
    if (usesText_)
        out << QStringLiteral("text ") + av::quoted(v_.text_);
    if (usesSize_)
        out << QStringLiteral("size ") + QString::number(v_.size_);
    if (usesFamily_)
        out << QStringLiteral("family ") + av::quoted(v_.family_);
    if (usesStyle_)
        out << QStringLiteral("style ") + attTextStyleWord(v_.style_);
    if (usesColor_)
        out << QStringLiteral("color ") + av::colorWord(v_.colour_);
    return out;
}

// ---- AttMark

namespace {
const char* const attMarkWords = "type,size,fill";
const char* const attMarkTypes = "none,point,circle,square,triangle,diamond,cross,plus";

// Works on a bare record so that AttMark and the mark inside a series read the same words. The
// result is false when no mark word stood next, which the series turns into an error.
bool attMarkModify(const IParse& par, AttMark::Values& v)
{
    const bool any = av::readWords(par, attMarkWords, [&](uint32_t word) {
        // The last branch stands for "fill", the third word; a fourth word would need a branch of
        // its own before it.
        if (word == 1)
            v.type_ = int(av::readChoice(par, attMarkTypes)) - 1;
        else if (word == 2)
            v.size_ = av::readInt(par, "size", 1, AttMark::maxSize_);
        else
            v.fill_ = av::readBool(par);
    });
    return any;
}

// Shared with AttSeries, which joins these parts into one "mark ..." switch.
QStringList attMarkSwitches(const AttMark::Values& v)
{
    return {QStringLiteral("type ") + QString::fromLatin1(attMarkTypes).split(QLatin1Char(','))[std::clamp(v.type_, 0, 7)],
            QStringLiteral("size ") + QString::number(v.size_), QStringLiteral("fill ") + av::onOff(v.fill_)};
}
} // namespace

AttMark::AttMark(QObject* parent) : Entity(parent) {}
void AttMark::Values::limit(Values& v)
{
    // The upper bound is the last type, so a new type has to be added after PlusMark and the bound
    // moved in setType, setMarkType and here.
    v.type_ = std::clamp(v.type_, 0, int(PlusMark));
    v.size_ = std::clamp(v.size_, 1, maxSize_);
}
AttMark::~AttMark() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttMark)
KELVOR_ATTRIBUTE_COMMIT(AttMark)

void AttMark::setType(int type) { KELVOR_ATTRIBUTE_SET(v.type_ = std::clamp(type, 0, int(PlusMark))); }
void AttMark::setSize(int size) { KELVOR_ATTRIBUTE_SET(v.size_ = std::clamp(size, 1, maxSize_)); }
void AttMark::setFill(bool fill) { KELVOR_ATTRIBUTE_SET(v.fill_ = fill); }

bool AttMark::modify(const IParse& par)
{
    // The helper fills a copy, and commit compares it with the current record; when no word was
    // read the two are equal and nothing is emitted.
    Values v = v_;
    const bool any = attMarkModify(par, v);
    commit(v);
    return any;
}

QStringList AttMark::getCommandSwitches() const { return attMarkSwitches(v_); }

// ---- AttScale

AttScale::AttScale(QObject* parent) : Entity(parent) {}
void AttScale::Values::limit(Values& v)
{
    // Written as a negated comparison because NaN fails any comparison and is caught this way too;
    // infinity needs the second test.
    if (!(v.scale_ > 0.0) || !std::isfinite(v.scale_))
        v.scale_ = 1.0;
}
AttScale::~AttScale() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttScale)
KELVOR_ATTRIBUTE_COMMIT(AttScale)

void AttScale::setScaleAuto(bool on) { KELVOR_ATTRIBUTE_SET(v.auto_ = on); }

// A scale that is not positive and finite is ignored: the old one stays and no changed() follows.
// limit() treats the same values differently and puts 1 in their place.
void AttScale::setScale(double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        return;
    KELVOR_ATTRIBUTE_SET(v.scale_ = scale);
}

bool AttScale::modify(const IParse& par)
{
    // The switch for automatic and the value are separate, so "value 2" alone stores the scale and
    // leaves the automatic flag as it is.
    Values v = v_;
    const bool any = av::readWords(par, "automatic,value", [&](uint32_t word) {
        if (word == 1)
            v.auto_ = av::readBool(par);
        else
            v.scale_ = av::readDouble(par, "value", 0.0, DBL_MAX, true);
    });
    commit(v);
    return any;
}

QStringList AttScale::getCommandSwitches() const
{
    return {QStringLiteral("automatic ") + av::onOff(v_.auto_), QStringLiteral("value ") + viewtext::number(v_.scale_)};
}

// ---- AttExponent

namespace {
// Shared with AttAxis, whose "exponent" word is followed by these words. It returns false when
// none of them stood next.
bool attExponentModify(const IParse& par, AttExponent::Values& v)
{
    const bool any = av::readWords(par, "automatic,value", [&](uint32_t word) {
        if (word == 1)
            v.auto_ = av::readBool(par);
        else
            v.exponent_ = av::readInt(par, "value", -AttExponent::maxExponent_, AttExponent::maxExponent_);
    });
    return any;
}

QStringList attExponentSwitches(const AttExponent::Values& v)
{
    return {QStringLiteral("automatic ") + av::onOff(v.auto_), QStringLiteral("value ") + QString::number(v.exponent_)};
}
} // namespace

AttExponent::AttExponent(QObject* parent) : Entity(parent) {}
// Also called by AttAxis for the exponent record it contains.
void AttExponent::Values::limit(Values& v) { v.exponent_ = std::clamp(v.exponent_, -maxExponent_, maxExponent_); }
AttExponent::~AttExponent() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttExponent)
KELVOR_ATTRIBUTE_COMMIT(AttExponent)

void AttExponent::setAutoExponent(bool on) { KELVOR_ATTRIBUTE_SET(v.auto_ = on); }
void AttExponent::setExponent(int exponent)
{
    KELVOR_ATTRIBUTE_SET(v.exponent_ = std::clamp(exponent, -maxExponent_, maxExponent_));
}

// Finds the exponent, a multiple of 3, that suits the larger magnitude of the two ends, and
// remembers it. For -12000 to 5000 the magnitude is 12000, the decade 4 and the result 3. The
// result lies outside the value record, so it is not compared by commit and emits no changed().
int AttExponent::computeExponent(double min, double max)
{
    const double m = std::max(std::fabs(min), std::fabs(max));
    int e = 0;
    // log10 of zero is minus infinity, and converting that to int is undefined. A range of only
    // zeros or with an infinite end keeps exponent 0.
    if (std::isfinite(m) && m > 0.0) {
        const int decade = int(std::floor(std::log10(m)));
        // Magnitudes from about 0.001 to just under 1000 are readable without an exponent and keep
        // 0. Below that, floor of a real quotient is needed: 0.0002 has decade -4, -4 / 3.0 rounds
        // down to -2 and gives -6, where integer division would give -3.
        if (decade < -3 || decade >= 3)
            e = 3 * int(std::floor(decade / 3.0));
    }
    computed_ = std::clamp(e, -maxExponent_, maxExponent_);
    return computed_;
}

// The factor to multiply a value by before it is shown: with exponent 3 it is 0.001, and 12000
// becomes 12.
double AttExponent::getScaleFactor() const { return std::pow(10.0, -getExponent()); }

bool AttExponent::modify(const IParse& par)
{
    Values v = v_;
    const bool any = attExponentModify(par, v);
    commit(v);
    return any;
}

QStringList AttExponent::getCommandSwitches() const { return attExponentSwitches(v_); }

// ---- AttExtraIndex

AttExtraIndex::AttExtraIndex(QObject* parent) : Entity(parent) {}
// The index is stored counting from 0, so anything negative is raised to the first one.
void AttExtraIndex::Values::limit(Values& v) { v.index_ = std::max(v.index_, 0); }
AttExtraIndex::~AttExtraIndex() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttExtraIndex)
KELVOR_ATTRIBUTE_COMMIT(AttExtraIndex)

void AttExtraIndex::setIndex(int index) { KELVOR_ATTRIBUTE_SET(v.index_ = std::max(index, 0)); }

bool AttExtraIndex::modify(const IParse& par)
{
    Values v = v_;
    bool any = false;
    // With several "index" words in a row the last one counts. The token test comes first, so that
    // no keyword is looked for at the end of the input.
    while (par.isToken() && par.keywordTestEnum("index")) {
        any = true;
        // The user's numbers start at 1: "index 3" stores 2. The lower bound of 1 keeps the result
        // from going below 0.
        v.index_ = av::readInt(par, "index", 1, INT_MAX) - 1;
    }
    commit(v);
    return any;
}

// Written as the user's number, since modify subtracts 1 again when it reads the switch.
QStringList AttExtraIndex::getCommandSwitches() const { return {QStringLiteral("index ") + QString::number(getUserIndex())}; }

// ---- AttGroupSlot

AttGroupSlot::AttGroupSlot(QObject* parent) : Entity(parent) {}
void AttGroupSlot::Values::limit(Values& v)
{
    // No slot is stored as an empty name; the word "any" stands for it, here and in setSlotName.
    if (v.slot_.isEmpty())
        v.slot_ = QStringLiteral("any");
}
AttGroupSlot::~AttGroupSlot() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttGroupSlot)
KELVOR_ATTRIBUTE_COMMIT(AttGroupSlot)

bool AttGroupSlot::getAny() const { return v_.slot_.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0; }

void AttGroupSlot::setSlotName(const QString& name)
{
    KELVOR_ATTRIBUTE_SET(v.slot_ = name.isEmpty() ? QStringLiteral("any") : name);
}

bool AttGroupSlot::modify(const IParse& par)
{
    Values v = v_;
    bool any = false;
    while (par.isToken() && par.keywordTestEnum("slot")) {
        any = true;
        // The position is marked before the name is read, because reading moves on and the error
        // would otherwise refer to what follows. The mark is owned here and released on each pass.
        std::unique_ptr<IParse::IMark> at(par.createMark(par.getTokenIndex()));
        const QString name = av::readString(par);
        // Unlike the setter, which turns an empty name into "any", the command reports it as a bad
        // value.
        if (name.isEmpty())
            par.checkError(IParse::rcBad, at.get());
        v.slot_ = name;
    }
    commit(v);
    return any;
}

QStringList AttGroupSlot::getCommandSwitches() const
{
    // getAny ignores case, so a slot stored as "ANY" is written as the plain word.
    return {QStringLiteral("slot ") + (getAny() ? QStringLiteral("any") : av::quoted(v_.slot_))};
}

// ---- AttMap

AttMap::AttMap(QObject* parent) : Entity(parent) {}
AttMap::~AttMap() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttMap)
KELVOR_ATTRIBUTE_COMMIT(AttMap)

void AttMap::setBool(bool on) { KELVOR_ATTRIBUTE_SET(v.on_ = on); }
void AttMap::setScale(const DVect& scale) { KELVOR_ATTRIBUTE_SET(v.scale_ = scale); }
void AttMap::setTranslate(const DVect& translate) { KELVOR_ATTRIBUTE_SET(v.translate_ = translate); }

// Each component is scaled first and moved afterwards: 2 with scale 3 and translation 1 gives 7.
// The translation is therefore in the units of the result and is not scaled. When switched off,
// the position comes back unchanged.
DVect AttMap::transform(const DVect& pos) const
{
    if (!v_.on_)
        return pos;
    DVect out = pos;
    for (unsigned i = 0; i < DVect::size(); ++i)
        out[i] = pos[i] * v_.scale_[i] + v_.translate_[i];
    return out;
}

bool AttMap::modify(const IParse& par)
{
    Values v = v_;
    const bool any = av::readWords(par, "on,off,scale,translate", [&](uint32_t word) {
        // Words 1 and 2 are "on" and "off", so one comparison gives the flag.
        if (word <= 2)
            v.on_ = word == 1;
        else if (word == 3)
            v.scale_ = av::readVect(par);
        else
            v.translate_ = av::readVect(par);
    });
    commit(v);
    return any;
}

QStringList AttMap::getCommandSwitches() const
{
    return {av::onOff(v_.on_), QStringLiteral("scale ") + viewtext::vector(v_.scale_),
            QStringLiteral("translate ") + viewtext::vector(v_.translate_)};
}

// ---- AttSeries

AttSeries::AttSeries(QObject* parent) : Entity(parent) { v_.line_.colour_ = QColor(Qt::black); }
void AttSeries::Values::limit(Values& v)
{
    // The nested records are limited by the rules of their own classes, so a range changed there
    // holds for the series as well.
    AttLine::Values::limit(v.line_);
    AttMark::Values::limit(v.mark_);
}
AttSeries::~AttSeries() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttSeries)
KELVOR_ATTRIBUTE_COMMIT(AttSeries)

AttLine::Style AttSeries::getStyle() const { return AttLine::styleOf(uint16_t(v_.line_.stipple_)); }

void AttSeries::setName(const QString& name) { KELVOR_ATTRIBUTE_SET(v.name_ = name); }
void AttSeries::setBool(bool on) { KELVOR_ATTRIBUTE_SET(v.on_ = on); }
void AttSeries::setColor(const QColor& colour) { KELVOR_ATTRIBUTE_SET(v.line_.colour_ = colour); }
void AttSeries::setWidth(int width) { KELVOR_ATTRIBUTE_SET(v.line_.width_ = std::clamp(width, 1, AttLine::maxWidth_)); }
// Style is stored as a pattern in the line record, as AttLine does it; getStyle translates it
// back.
void AttSeries::setStyle(AttLine::Style style) { KELVOR_ATTRIBUTE_SET(v.line_.stipple_ = AttLine::stippleOf(style)); }
void AttSeries::setMarkType(int type) { KELVOR_ATTRIBUTE_SET(v.mark_.type_ = std::clamp(type, 0, int(AttMark::PlusMark))); }

void AttSeries::lineTo(AttLine& line) const
{
    // The flag comes from the series itself, not from the on flag in its nested line record, which
    // is not copied. Each setter commits on its own, so line emits changed() once per value that
    // differs, up to four times.
    line.setBool(v_.on_);
    line.setColor(v_.line_.colour_);
    line.setWidth(float(v_.line_.width_));
    line.setStipple(uint16_t(v_.line_.stipple_));
}

bool AttSeries::modify(const IParse& par)
{
    Values v = v_;
    const bool any = av::readWords(par, "name,color,width,style,mark,on,off", [&](uint32_t word) {
        switch (word) {
        case 1:
            v.name_ = av::readString(par);
            break;
        case 2:
            v.line_.colour_ = av::readColor(par);
            break;
        case 3:
            v.line_.width_ = av::readInt(par, "width", 1, AttLine::maxWidth_);
            break;
        case 4:
            v.line_.stipple_ = AttLine::stippleOf(AttLine::readStyle(par));
            break;
        case 5:
            // The helper reads mark words until one is not its own, then this loop goes on: in
            // "mark size 5 color red" it takes "size 5" and leaves "color". With no mark word at
            // all, the error tells a wrong word from the end of the input.
            if (!attMarkModify(par, v.mark_))
                par.checkError(par.isToken() ? IParse::rcBad : IParse::rcMiss);
            break;
        default:
            // Reached for words 6 and 7, "on" and "off".
            v.on_ = word == 6;
            break;
        }
    });
    commit(v);
    return any;
}

QStringList AttSeries::getCommandSwitches() const
{
    // The mark's words last: they run to the first word that is not one of them.
    return QStringList{QStringLiteral("name ") + av::quoted(v_.name_), av::onOff(v_.on_),
                       QStringLiteral("color ") + av::colorWord(v_.line_.colour_),
                       QStringLiteral("width ") + QString::number(v_.line_.width_),
                       QStringLiteral("style ") + AttLine::styleWord(getStyle()),
                       QStringLiteral("mark ") + attMarkSwitches(v_.mark_).join(QLatin1Char(' '))};
}

// ---- AttAxis

AttAxis::AttAxis(QObject* parent) : Entity(parent) {}
void AttAxis::Values::limit(Values& v)
{
    // The ends of the range have no limit here; the tick number and the exponent are brought into
    // the ranges their setters use.
    v.ticks_ = std::clamp(v.ticks_, 1, maxTicks_);
    AttExponent::Values::limit(v.exponent_);
}
AttAxis::~AttAxis() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttAxis)
KELVOR_ATTRIBUTE_COMMIT(AttAxis)

void AttAxis::setLabel(const QString& label) { KELVOR_ATTRIBUTE_SET(v.label_ = label); }
void AttAxis::setAuto(bool on) { KELVOR_ATTRIBUTE_SET(v.auto_ = on); }
void AttAxis::setRange(double minimum, double maximum)
{
    // Both ends go in with one commit, so no listener sees a new minimum beside an old maximum.
    // The inner parentheses are needed: without them the comma would split the macro's argument in
    // two.
    KELVOR_ATTRIBUTE_SET((v.minimum_ = minimum, v.maximum_ = maximum));
}
void AttAxis::setLog(bool on) { KELVOR_ATTRIBUTE_SET(v.log_ = on); }
void AttAxis::setTicks(int ticks) { KELVOR_ATTRIBUTE_SET(v.ticks_ = std::clamp(ticks, 1, maxTicks_)); }
// The exponent values belong to the axis' own record, so changing them emits the axis' changed().
void AttAxis::setAutoExponent(bool on) { KELVOR_ATTRIBUTE_SET(v.exponent_.auto_ = on); }
void AttAxis::setExponent(int exponent)
{
    KELVOR_ATTRIBUTE_SET(v.exponent_.exponent_ = std::clamp(exponent, -AttExponent::maxExponent_, AttExponent::maxExponent_));
}

bool AttAxis::modify(const IParse& par)
{
    Values v = v_;
    const bool any = av::readWords(par, "label,automatic,minimum,maximum,log,ticks,exponent", [&](uint32_t word) {
        switch (word) {
        case 1:
            v.label_ = av::readString(par);
            break;
        case 2:
            v.auto_ = av::readBool(par);
            break;
        case 3:
            // The ends are written straight into the copy, each by its own word; "minimum 5
            // maximum 9" still becomes a single change at the commit below.
            v.minimum_ = av::readDouble(par, "minimum", -DBL_MAX, DBL_MAX);
            break;
        case 4:
            v.maximum_ = av::readDouble(par, "maximum", -DBL_MAX, DBL_MAX);
            break;
        case 5:
            v.log_ = av::readBool(par);
            break;
        case 6:
            v.ticks_ = av::readInt(par, "ticks", 1, maxTicks_);
            break;
        default:
            // At least one exponent word has to follow, as with the mark of a series: "exponent"
            // alone at the end is reported as missing, before a foreign word as bad.
            if (!attExponentModify(par, v.exponent_))
                par.checkError(par.isToken() ? IParse::rcBad : IParse::rcMiss);
            break;
        }
    });
    commit(v);
    return any;
}

QStringList AttAxis::getCommandSwitches() const
{
    // The exponent's words last: they run to the first word that is not one of them.
    return {QStringLiteral("label ") + av::quoted(v_.label_),
            QStringLiteral("automatic ") + av::onOff(v_.auto_),
            QStringLiteral("minimum ") + viewtext::number(v_.minimum_),
            QStringLiteral("maximum ") + viewtext::number(v_.maximum_),
            QStringLiteral("log ") + av::onOff(v_.log_),
            QStringLiteral("ticks ") + QString::number(v_.ticks_),
            QStringLiteral("exponent ") + attExponentSwitches(v_.exponent_).join(QLatin1Char(' '))};
}

// ---- AttPolygons

AttPolygons::AttPolygons(QObject* parent) : Entity(parent) {}
// A percentage, with the range that the setter, the command word and the panel's tool also use.
void AttPolygons::Values::limit(Values& v) { v.transparency_ = std::clamp(v.transparency_, 0, 100); }
AttPolygons::~AttPolygons() = default;
KELVOR_ATTRIBUTE_DEFINITIONS(AttPolygons)
KELVOR_ATTRIBUTE_COMMIT(AttPolygons)

void AttPolygons::setFill(bool on) { KELVOR_ATTRIBUTE_SET(v.fill_ = on); }
void AttPolygons::setOutline(bool on) { KELVOR_ATTRIBUTE_SET(v.outline_ = on); }
void AttPolygons::setCull(bool on) { KELVOR_ATTRIBUTE_SET(v.cull_ = on); }
void AttPolygons::setWireframeTransparency(int percent) { KELVOR_ATTRIBUTE_SET(v.transparency_ = std::clamp(percent, 0, 100)); }

bool AttPolygons::modify(const IParse& par)
{
    Values v = v_;
    const bool any = av::readWords(par, "fill,outline,cull,wireframe-transparency", [&](uint32_t word) {
        // The numbers follow the order of the word list in the call; the last branch stands for
        // "wireframe-transparency".
        if (word == 1)
            v.fill_ = av::readBool(par);
        else if (word == 2)
            v.outline_ = av::readBool(par);
        else if (word == 3)
            v.cull_ = av::readBool(par);
        else
            v.transparency_ = av::readInt(par, "wireframe-transparency", 0, 100);
    });
    commit(v);
    return any;
}

QStringList AttPolygons::getCommandSwitches() const
{
    // All four values are written, defaults included, so reading the switches back restores the
    // state whatever was set before.
    return {QStringLiteral("fill ") + av::onOff(v_.fill_), QStringLiteral("outline ") + av::onOff(v_.outline_),
            QStringLiteral("cull ") + av::onOff(v_.cull_),
            QStringLiteral("wireframe-transparency ") + QString::number(v_.transparency_)};
}

#undef KELVOR_ATTRIBUTE_SET
#undef KELVOR_ATTRIBUTE_COMMIT
#undef KELVOR_ATTRIBUTE_DEFINITIONS

} // namespace kelvorxd
