// LegendBase: what plot items draw their legend entries through. A running mark (the top of the
// next line, in pixels from the legend's top) moves down as lines are added; the current text
// attribute gives the font, scaled to the legend's width. The virtuals have neutral base
// versions; the plot legend overrides them.
#pragma once

#include "viewframe/src/attributes.h"

#include <QtCore/QSize>
#include <QtGui/QFontMetrics>
#include <QtGui/QVector3D>

#include <memory>

class QPainter;

namespace kelvorxd {

class LegendBase {
public:
    LegendBase();
    virtual ~LegendBase();
    LegendBase(const LegendBase&) = delete;
    LegendBase& operator=(const LegendBase&) = delete;

    // Back to the top: mark 0.
    virtual void clear();
    // The legend's size in pixels (base: none).
    virtual QSize getSize() const;
    virtual int getMark() const;
    virtual void incrementMark(int pixels);
    // The indent per level in pixels (base: 0).
    virtual int getIndent() const;
    // Where a line of the indent level starts: x the indent times the level, y the mark.
    virtual QVector3D getTextPosition(int indent) const;
    // The looks of the items' legend titles and entries.
    virtual const AttText& defaultTitle() const;
    virtual const AttText& defaultCaption() const;
    // A separator line of the height (base: nothing).
    virtual void addLine(QPainter& painter, int height);

    // The legend's default caption look: size, family, style, colour and on flag in use;
    // "Arial", size 12, normal, black, on.
    static void setDefaultFont(AttText& text);
    // The text attribute the following lines use.
    void setAttText(const AttText& text);
    const AttText& getAttText() const { return *text_; }
    // Draws text at getTextPosition(indent) (the top of the line) in the current font scaled
    // to the legend's width; with advance the mark moves down by the line's height.
    QFontMetrics add(QPainter& painter, const QString& text, int indent, bool advance);

private:
    int mark_ = 0;
    std::unique_ptr<AttText> text_;
    std::unique_ptr<AttText> title_;
    std::unique_ptr<AttText> caption_;
};

} // namespace kelvorxd
