// The path shortener.
#include "guilib/src/longpathdisplay.h"

namespace kelvorxd {

namespace {
const QString longPathEllipsis = QStringLiteral("...");
} // namespace

LongPathDisplay::LongPathDisplay(const QFont& font) : fm_(font)
{
    // Measured once per font, since it serves both as the lower limit in prioritize and in the cut
    // made by truncateFileName.
    ellipsis_ = displayWidthOfText(longPathEllipsis);
}

QString LongPathDisplay::makeItFit(const QString& path, int pixWidth)
{
    display_ = path;
    size_segment_.clear();
    segments_.clear();
    maxWidth_ = pixWidth;
    if (checkIfFits())
        return path;
    // Splits display_ into location_, segments_ and file_; the steps below rebuild display_ from
    // these. Each step after prioritize runs only if the one before it still did not fit, and the
    // last one's text is returned even when too wide, with success() giving 0.
    segmentize();
    if (displayWidthOfText(location_ + file_) > maxWidth_) {
        truncateFileName();
        return display_;
    }
    prioritize();
    if (!elideSegments() && !combineElides() && !removePath())
        removeRoot();
    return display_;
}

int LongPathDisplay::displayWidthOfText(const QString& text) const
{
    return fm_.boundingRect(text).width();
}

bool LongPathDisplay::checkIfFits()
{
    displayWidth_ = displayWidthOfText(display_);
    success_ = displayWidth_ <= maxWidth_;
    return success_;
}

// Splits the path into root, middle and name. "C:/a/b/f.txt" gives "C:/", "a/b/" and "f.txt";
// "/home/u/f" gives "/home/", "u/" and "f", so the first directory counts as part of the root.
void LongPathDisplay::setLocationAndName(QString path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    file_ = slash < 0 ? path : path.mid(slash + 1);
    path.chop(file_.size());
    // The last index that belongs to the root; -1: no root (a relative path).
    int rootEnd = -1;
    if (path.startsWith(QLatin1String("//"))) {
        rootEnd = path.indexOf(QLatin1Char('/'), 2);
        if (rootEnd < 0)
            rootEnd = 1;
    } else if (path.indexOf(QLatin1String(":/")) == 1) {
        rootEnd = 2;
    } else if (path.startsWith(QLatin1Char('/'))) {
        rootEnd = path.indexOf(QLatin1Char('/'), 1);
        if (rootEnd < 0)
            rootEnd = 0;
    }
    location_ = path.left(rootEnd + 1);
    theRest_ = path.mid(rootEnd + 1);
}

void LongPathDisplay::segmentize()
{
    setLocationAndName(display_);
    // theRest_ ends in a slash, so "a/b/" splits into "a", "b" and an empty part. Keeping that
    // part lets the join in buildDisplayPath put back the slash before the file name.
    segments_ = theRest_.split(QLatin1Char('/'), Qt::KeepEmptyParts);
}

void LongPathDisplay::buildDisplayPath()
{
    display_ = location_ + segments_.join(QLatin1Char('/')) + file_;
}

void LongPathDisplay::prioritize()
{
    for (const QString& segment : segments_) {
        const int w = displayWidthOfText(segment);
        // Replacing a segment narrower than the dots would widen the path. This also leaves out
        // the empty last segment.
        if (w < ellipsis_)
            continue;
        int key = w;
        // Map keys are unique, so equal widths move up to the next free key: two segments 40 wide
        // get 40 and 41, and neither is lost.
        while (size_segment_.count(key))
            ++key;
        size_segment_[key] = segment.toStdString();
    }
}

bool LongPathDisplay::elideSegments()
{
    while (!size_segment_.empty()) {
        if (checkIfFits())
            break;
        const QString text = QString::fromStdString(size_segment_.begin()->second);
        size_segment_.erase(size_segment_.begin());
        // With equal names the leftmost one still standing is replaced, so the next entry of the
        // same text finds the next one.
        const int at = segments_.indexOf(text);
        if (at >= 0)
            segments_[at] = longPathEllipsis;
        buildDisplayPath();
    }
    return checkIfFits();
}

bool LongPathDisplay::combineElides()
{
    const QString pair = QStringLiteral(".../...");
    // Searching again from the front merges longer runs too: ".../.../..." becomes ".../..." and
    // then "...". Each pass shortens the text, so the loop ends.
    for (int at = display_.indexOf(pair); at >= 0; at = display_.indexOf(pair))
        display_.replace(at, pair.size(), longPathEllipsis);
    return checkIfFits();
}

bool LongPathDisplay::removePath()
{
    display_ = location_ + QStringLiteral(".../") + file_;
    return checkIfFits();
}

bool LongPathDisplay::removeRoot()
{
    display_ = QStringLiteral(".../") + file_;
    return checkIfFits();
}

bool LongPathDisplay::truncateFileName()
{
    const int s = displayWidthOfText(file_);
    // The name may fit once the root is left out, and then needs no cut.
    if (s < maxWidth_) {
        display_ = file_;
        return checkIfFits();
    }
    const int dot = file_.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? file_ : file_.left(dot);
    QString suffix = dot < 0 ? QString() : file_.mid(dot + 1);
    if (!suffix.isEmpty())
        suffix.prepend(QLatin1Char('.'));
    // The pixels to cut from the front, including room for the dots. With a name 120 wide, a limit
    // of 90 and dots of 10, r is 40, and k grows until the first k characters are at least 40
    // wide. For a base of four characters or more, the last two stay.
    const int r = ellipsis_ + s - maxWidth_;
    int k = r > 0 ? 2 : base.size() - 2;
    while (k < base.size() - 2 && displayWidthOfText(base.left(k)) < r)
        ++k;
    const QString candidate =
        longPathEllipsis + (base.size() < k ? base : base.mid(k)) + suffix;
    // For a very short base the dots may cost more than they save; then the whole name is shown,
    // though too wide.
    display_ = displayWidthOfText(candidate) < s ? candidate : file_;
    return checkIfFits();
}

} // namespace kelvorxd
