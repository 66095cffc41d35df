// LongPathDisplay: shortens a file path to fit a width in pixels in a font, keeping the file
// name readable as long as possible. Whole directory names become "...", the widest first;
// then neighbouring "..." merge; then the middle of the path goes, then the root; when even
// the root and the file name together are too wide, the file name is shown alone, cut at its
// front. "/" is the only separator.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <functional>
#include <map>
#include <string>

namespace kelvorxd {

class LongPathDisplay {
public:
    explicit LongPathDisplay(const QFont& font);

    // The path as it fits pixWidth; every call starts afresh.
    QString makeItFit(const QString& path, int pixWidth);
    // Whether the text the last call returned fits.
    int success() const { return success_ ? 1 : 0; }
    // The width of the text the last call returned.
    int widthOfString() const { return displayWidth_; }

private:
    // Steps that measure display_ and answer whether it fits.
    bool truncateFileName();
    bool elideSegments();
    bool combineElides();
    bool removePath();
    bool removeRoot();
    bool checkIfFits();
    // Steps that measure nothing of display_.
    void setLocationAndName(QString path);
    void segmentize();
    void prioritize();
    void buildDisplayPath();
    int displayWidthOfText(const QString& text) const;

    int displayWidth_ = 0;
    bool success_ = false;
    int ellipsis_ = 0;
    int maxWidth_ = 0;
    QFontMetrics fm_;
    QString location_;
    QString file_;
    QString theRest_;
    QString display_;
    QStringList segments_;
    // The segments that may be elided, by priority, largest first.
    std::map<int, std::string, std::greater<int>> size_segment_;
};

} // namespace kelvorxd
