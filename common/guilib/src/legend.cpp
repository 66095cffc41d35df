#include "guilib/src/legend.h"

#include <QtGui/QPainter>

namespace kelvorxd {

Legend* Legend::default_ = nullptr;

namespace {
const LegendProcessSource* processSource_ = nullptr;
} // namespace

void Legend::setProcessSource(const LegendProcessSource* source) { processSource_ = source; }

Legend::Legend(AttLine* outline, QObject* parent, bool def) : QObject(parent), outline_(outline)
{
    if (def)
        default_ = this;
    clear();
}

Legend::~Legend()
{
    if (default_ == this)
        default_ = nullptr;
}

void Legend::clear()
{
    on_ = true;
    placement_ = LegendLeft;
    position_ = QPoint(66, 40);
    size_ = QSize(25, 50);
    mark_ = 0;
    indent_ = 0;
    stepNumber_ = ~quint64(0);
    viewDip_ = false;
}

QSize Legend::getSize() const { return extent_.size(); }
int Legend::getMark() const { return mark_; }
void Legend::incrementMark(int pixels) { mark_ += pixels; }
int Legend::getIndent() const { return indent_; }
QVector3D Legend::getTextPosition(int level) const { return QVector3D(float(indent_ * level), float(mark_), 0.0f); }
const AttText& Legend::defaultTitle() const { return title_; }
const AttText& Legend::defaultCaption() const { return caption_; }
void Legend::addLine(QPainter& painter, int height)
{
    Q_UNUSED(painter)
    mark_ += height;
}
void Legend::reset() {}
void Legend::setCustomerTitle(const QString& line1, const QString& line2)
{
    customer1_ = line1;
    customer2_ = line2;
}
void Legend::setStepNumber(quint64 step) { stepNumber_ = step; }
void Legend::outputViewInfo(QPainter& painter, const IView* view)
{
    Q_UNUSED(painter)
    Q_UNUSED(view)
}
int Legend::getModeFromPosition(RenderTarget* target, const QPoint& pos, bool pressed)
{
    Q_UNUSED(target)
    Q_UNUSED(pos)
    Q_UNUSED(pressed)
    return 0;
}
QString Legend::getInteractiveMessage(RenderTarget* target, int mode) const
{
    return InteractiveTarget::getInteractiveMessage(target, mode);
}
void Legend::interactiveRender(RenderTarget* target) { Q_UNUSED(target) }
void Legend::interactiveStart(RenderTarget* target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    InteractiveTarget::interactiveStart(target, button, modifiers);
}
void Legend::interactiveMove(RenderTarget* target) { Q_UNUSED(target) }
void Legend::interactiveAbort(RenderTarget* target) { InteractiveTarget::interactiveAbort(target); }
void Legend::interactiveFinish(RenderTarget* target) { InteractiveTarget::interactiveFinish(target); }
bool Legend::modify(const kelvor::IParse& parse)
{
    Q_UNUSED(parse)
    return false;
}
QStringList Legend::getCommandSwitches() const { return {}; }
void Legend::save(kelvor::Archive2& archive) const { Q_UNUSED(archive) }
bool Legend::restore(kelvor::Archive2& archive, uint64_t label)
{
    Q_UNUSED(archive)
    Q_UNUSED(label)
    return false;
}
void Legend::load(QSettings& settings, const QString& group)
{
    Q_UNUSED(settings)
    Q_UNUSED(group)
}
void Legend::store(QSettings& settings, const QString& group) const
{
    Q_UNUSED(settings)
    Q_UNUSED(group)
}
QList<AttributeWidget*> Legend::addControls(QWidget* parent, bool defaultFonts)
{
    Q_UNUSED(parent)
    Q_UNUSED(defaultFonts)
    return {};
}
void Legend::render(QPainter& painter, Display* display)
{
    Q_UNUSED(painter)
    Q_UNUSED(display)
}
void Legend::renderLast(QPainter& painter) { Q_UNUSED(painter) }
std::optional<QFont> Legend::fitHeadingFont(const AttText& heading, const QString& text, int width,
                                            const QPaintDevice* device)
{
    Q_UNUSED(heading)
    Q_UNUSED(text)
    Q_UNUSED(width)
    Q_UNUSED(device)
    return std::nullopt;
}
QString Legend::headingText() { return QString(); }
QString Legend::copyrightText() { return QString(); }

void Legend::setShow(bool b) { on_ = b; }
void Legend::setPlacement(int i) { placement_ = Placement(i); }
void Legend::setWidth(int w) { size_.setWidth(w); }
void Legend::setHeight(int h) { size_.setHeight(h); }
void Legend::setX(int x) { position_.setX(x); }
void Legend::setY(int y) { position_.setY(y); }
void Legend::setViewDip(bool b) { viewDip_ = b; }

} // namespace kelvorxd
