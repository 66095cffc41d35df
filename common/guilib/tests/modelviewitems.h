// The Model pane view's test objects, for its tests and benchmarks: a model plot item
// (LayerItem: a plug-in name of its own, the drawing offset it was given, and a render that logs
// the offset it draws with or throws), a connection whose answers are set (LayerConnection), a
// type whose items are LayerItems (LayerType), a page whose listed items are set (ListingPage)
// and a view whose picks, anti-aliasing answer, modifiers and range starts are set or recorded
// (ScriptedDisplay).
#pragma once

#include "guilib/src/modeldisplay.h"
#include "guilib/src/modelpage.h"
#include "viewshape/src/modelplotitem.h"

#include <QtGui/QMouseEvent>

#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvorxd::test {

class LayerItem : public ModelPlotItem {
public:
    explicit LayerItem(const QString& name = QStringLiteral("Layer"), int mpiType = 0,
                       QObject* parent = nullptr)
        : ModelPlotItem(parent), name_(name), mpiType_(mpiType)
    {
    }
    QString getPluginName() const override { return name_; }
    IString getName() const override { return IString(name_.toStdString()); }
    QString getKeyword() const override { return name_.toLower(); }
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        auto* item = new LayerItem(name_, mpiType_, parent);
        item->cutPlane_ = cutPlane_;
        item->clipBox_ = clipBox_;
        return item;
    }
    int getMpiType() const override { return mpiType_; }
    bool supportsColorMap() const override { return true; }
    bool isShowingParentDataType() const override { return parentShown_; }
    bool usesCutPlane() const override { return cutPlane_; }
    bool usesClipBox() const override { return clipBox_; }
    float getDrawingOffset() const override { return offset_; }
    void setDrawingOffset(float offset) override { offset_ = offset; }
    uint32_t render(RenderTarget*, int, uint32_t firstPick) override
    {
        if (log_)
            log_->push_back({name_, offset_});
        if (throws_)
            throw std::runtime_error("drawing failed");
        return firstPick + 1;
    }

    struct Drawn {
        QString name;
        float offset;
    };
    std::vector<Drawn>* log_ = nullptr;
    bool throws_ = false;
    bool parentShown_ = false;
    bool cutPlane_ = false;
    bool clipBox_ = false;

private:
    QString name_;
    int mpiType_;
    float offset_ = 0.5f;
};

// A connection whose answers the test sets; it records what updateToolButtons was given.
class LayerConnection : public ModelObjectConnection {
public:
    using ModelObjectConnection::ModelObjectConnection;
    using ModelObjectConnection::hasSelection;
    bool existsInModel() const override { return exists_; }
    bool hasSelection() const override { return selected_; }
    bool doesColorBy(StandardColorBy) const override { return colorBy_; }
    void updateToolButtons(const ModelActionList&, const ModelActionList&, bool enable,
                           bool hasSelection) override
    {
        toolButtons_.emplace_back(enable, hasSelection);
    }
    bool exists_ = true;
    bool selected_ = false;
    bool colorBy_ = true;
    std::vector<std::pair<bool, bool>> toolButtons_;
};

// A type whose plot items are the registered model items of the names given.
class LayerType : public ModelObjectType {
public:
    LayerType(int id, const QString& name, QStringList items)
        : ModelObjectType(id), name_(name), items_(std::move(items))
    {
    }
    ModelObjectType* instantiate() const override { return new LayerType(id_, name_, items_); }
    QString publicName() const override { return name_; }
    QString publicNamePlural() const override { return name_ + QLatin1Char('s'); }
    QStringList plotItemIDs() const override { return items_; }
    void setPlotItemIDs(const QStringList& items) { items_ = items; }
    ModelObjectConnection* createModelObjectConnection(QObject* parent, ModelActionList*,
                                                       ModelActionList*) const override
    {
        return new LayerConnection(parent);
    }

private:
    QString name_;
    QStringList items_;
};

// A page whose entry lists listed_ (the items of the model plot-item tree, in its order).
class ListingPage : public KelvorModelPage {
public:
    using KelvorModelPage::KelvorModelPage;
    void getListedPlotItems(QList<ModelPlotItem*>* list) const override
    {
        if (list)
            *list = listed_;
    }
    QList<ModelPlotItem*> listed_;
};

// A view whose pick answer, anti-aliasing answer and held modifiers the test sets; the range
// starts it is asked for are recorded (name, press position, button, buttons, modifiers).
class ScriptedDisplay : public ModelDisplay {
public:
    using ModelDisplay::ModelDisplay;
    std::vector<uint32_t> getPIndices(const QPoint&, int radius) override
    {
        radii_.push_back(radius);
        return picks_;
    }
    bool testAntialiasing() override { return antialiasing_; }

    struct Start {
        QString name;
        QPoint pos;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<Start> starts_;
    std::vector<uint32_t> picks_;
    std::vector<int> radii_;
    bool antialiasing_ = false;
    Qt::KeyboardModifiers modifiers_ = Qt::NoModifier;

    void press(QMouseEvent* event) { mousePressEvent(event); }
    void move(QMouseEvent* event) { mouseMoveEvent(event); }
    void release(QMouseEvent* event) { mouseReleaseEvent(event); }
    void context(QContextMenuEvent* event) { contextMenuEvent(event); }

protected:
    Qt::KeyboardModifiers queryModifiers() const override { return modifiers_; }
    void startRange(const QString& name, QMouseEvent* start) override
    {
        starts_.push_back({name, start->pos(), start->button(), start->buttons(), start->modifiers()});
    }
};

} // namespace kelvorxd::test
