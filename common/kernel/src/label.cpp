// Labels and the label list.
#include "kernel/src/label.h"

#include "module/src/globals.h"

#include "base/src/basetostring.h"
#include "base/src/formatcore.h"
#include "shared/src/archive.h"
#include "utility/src/textstream.h"

namespace kelvorxd {

namespace {

// One notice serves all labels and the list, so a tag says that some label changed but not which
// one.
NoticeCode labelNotice{"labellist", nullptr};

using ArchiveLabel = kelvor::Label;

} // namespace

// The result is an untyped pointer that the caller casts back without adjustment, so each branch
// must cast to the type it answers for. ILabel is a separate base and its address can differ from
// the label's own, hence the second branch.
const void* Label::convertToType(const TType& type) const
{
    if (type == type_ || type == kelvor::IThing::type_ || type == kelvor::Thing::type_ ||
        type == kelvor::ThingID::type_)
        return static_cast<const Label*>(this);
    if (type == ILabel::type_)
        return static_cast<const ILabel*>(this);
    return nullptr;
}

std::uint32_t Label::notice() { return labelNotice.get(); }

void Label::tagNotice() { labelNotice.tag(); }

void Label::setPos(const DVect& p)
{
    pos_ = p;
    tagNotice();
}

void Label::setEnd(const DVect& e)
{
    end_ = e;
    // From here on setEndImplicitly does nothing for this label; in this class only restore can
    // turn the flag off again.
    endDefined_ = true;
    tagNotice();
}

// Leaves endDefined_ false, so the end keeps following later implicit calls. Set implicitly to
// (1,2) and then to (3,4) it ends at (3,4); with a setEnd in between, the second call changes
// nothing and tags nothing.
void Label::setEndImplicitly(const DVect& e)
{
    if (isEndDefined())
        return;
    end_ = e;
    tagNotice();
}

void Label::setArrow(bool arrow)
{
    arrow_ = arrow;
    tagNotice();
}

void Label::setText(const QString& text)
{
    text_ = text;
    tagNotice();
}

void Label::print(kelvor::TextStream& out) const
{
    // Without globals the precision falls back to 6, which makes the vector fields 43 characters
    // wide in 3D and 29 in 2D.
    const int p = Globals::global_ ? int(Globals::global_->precision()) : 6;
#if KELVOR_DIM == 3
    const int w = 25 + 3 * p;
#else
    const int w = 17 + 2 * p;
#endif
    kelvor::Pagination page(out, QStringLiteral("Label %1").arg(name_));
    {
        kelvor::Header header(out);
        out << "Label " << name_ << "\n";
        out << " Text                 " << kelvor::fw(QStringLiteral("Position"), -w) << " "
            << kelvor::fw(QStringLiteral("End"), -w) << " " << "Arrow " << "\n";
        out << " -------------------- " << std::string(size_t(w), '-') << " "
            << std::string(size_t(w), '-') << " " << "----- " << "\n";
    }
    // The cut to 20 characters keeps the columns aligned and affects the listing only, not the
    // stored text.
    out << " " << kelvor::fw(text_.left(20), -20) << " " << base::ts(pos_, w, 'e', p) << " "
        << base::ts(end_, w, 'e', p) << " "
        << kelvor::fw(QString::fromLatin1(arrow_ ? "true" : "false"), 5) << " " << "\n";
}

void Label::save(kelvor::Archive2& a) const
{
    ThingID::save(a);
    a.save("Position", pos_);
    a.save("EndDefined", endDefined_);
    a.save("End", end_);
    a.save("Text", text_);
    a.save("Arrow", arrow_);
    a.save("Name", name_);
}

// Writes the fields directly instead of through the setters, so no notice is tagged per field;
// LabelList::restore tags once when the list is finished. The keys must stay equal to those in
// save.
bool Label::restore(kelvor::Archive2& a, std::uint64_t label)
{
    if (ThingID::restore(a, label))
        return true;
    switch (label) {
    case ArchiveLabel("Position").encode_: return a.restore(pos_);
    case ArchiveLabel("EndDefined").encode_: return a.restore(endDefined_);
    case ArchiveLabel("End").encode_: return a.restore(end_);
    case ArchiveLabel("Text").encode_: return a.restore(text_);
    case ArchiveLabel("Arrow").encode_: return a.restore(arrow_);
    case ArchiveLabel("Name").encode_: return a.restore(name_);
    // The naming waits for the end of the record because only then is it clear that no name was
    // read, whatever the order of the entries.
    case kelvor::Archive2::finish_:
        if (name_.isEmpty())
            name_ = QString::number(getID());
        return false;
    default: return false;
    }
}

void Label::remap(kelvor::Archive2& a) { ThingID::remap(a); }

// The list.

LabelList::~LabelList()
{
    // A list built later takes over global_ in its constructor, so only the list still registered
    // may reset it.
    if (global_ == this)
        global_ = nullptr;
}

const void* LabelList::convertToType(const TType& type) const
{
    if (type == ILabelList::type_)
        return static_cast<const ILabelList*>(this);
    return Container<Label>::convertToType(type);
}

// The ID exists only after push_back, so an unnamed label is inserted first and named afterwards:
// with ID 7 it becomes "7".
Label* LabelList::append(const QString& name)
{
    Label* label = push_back(new Label(name), 0);
    if (name.isEmpty())
        label->setName(QString::number(label->getID()));
    return label;
}

Label* LabelList::findOrCreateWithName(const QString& name)
{
    if (Label* found = findWithName(IString(name)))
        return found;
    Label::tagNotice();
    return append(name);
}

// Makes a new label without looking for one of the same name. The end starts at the position but
// stays implicit, so it can still follow a later position.
Label* LabelList::create(const DVect& position, const QString& name)
{
    Label* label = append(name);
    label->setPos(position);
    label->setEndImplicitly(position);
    return label;
}

void LabelList::clear()
{
    resultsActive_ = false;
    // Read before the base clears the container, since the size says nothing afterwards.
    const bool had = size() != 0;
    Container<Label>::clear();
    if (had)
        Label::tagNotice();
}

void LabelList::save(kelvor::Archive2& a) const
{
    Container<Label>::save(a);
    a.save("ResultsActive", resultsActive_);
}

bool LabelList::restore(kelvor::Archive2& a, std::uint64_t label)
{
    if (Container<Label>::restore(a, label))
        return true;
    // A record without this entry leaves the flag as it was.
    if (label == ArchiveLabel("ResultsActive").encode_)
        return a.restore(resultsActive_);
    if (label == kelvor::Archive2::finish_)
        Label::tagNotice();
    return false;
}

void LabelList::added(Label* label)
{
    Container<Label>::added(label);
    Label::tagNotice();
}

void LabelList::removed(Label* label)
{
    Container<Label>::removed(label);
    Label::tagNotice();
}

} // namespace kelvorxd
