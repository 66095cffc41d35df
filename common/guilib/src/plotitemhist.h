// PlotItemHist: the chart of engine histories ("chart-history"). Each series stands for one
// history, named by its ID (the name or number as the user gave it), and is drawn against the
// step of each record or against the values of another history (vs), within a window of
// steps (begin, end; 0 leaves that side open) and taking every skip-th record (0 and 1: all).
// The values come from the engine's history list, found through a claimed program.
//
// Words (modify, while one stands): "begin n", "end n", "skip n" (0 to 2147483647; a larger
// value is the parser's range error), "vs step|name [reversed on|off]" (without "reversed" the
// reversal goes off), "history id" followed by that series' words, then the chart's words.
// Legend words: the chart's, "vs" with the text words of the "vs. " line, "vs-range on|off".
//
// The chart display item: idForEmptyCaption_ is cleared at construction, as generation gives
// every series a caption of its own. The series byte holds captionFromHistory (set by
// addHistory): such a series is captioned by its history's name (its label when the name is
// empty), or "-" while no history has its ID; a series without it keeps the caption it has.
#pragma once

#include "drawitem/src/plotitemchart.h"

#include <cstdint>
#include <functional>

namespace kelvorxd {

class AttText;
class AttributeWidget;
class AttributeWidgetSelection;

// What the history and table charts share.
namespace chartitem {
// A series ID as one word the parser reads back: in single quotes, or in the parser's escaped
// double quotes when it holds a single quote or a backslash.
QString idWord(const QString& id);
// The list panel, each source its plus selects (an empty ID is ignored) passed to add.
AttributeWidget* selectionPanel(AttributeWidgetSelection* panel, std::function<void(const QString&)> add);
// Withdraws every notice the item registered.
void withdrawNotices(PlotItem& item);
} // namespace chartitem

class PlotItemHist : public PlotItemChart {
    Q_OBJECT
public:
    // The series byte: the caption follows the history.
    static constexpr uint8_t captionFromHistory = 1;
    // The largest begin, end and skip.
    static constexpr int maxStep = 2147483647;
    // The largest skip the panel offers; larger values are kept and shown.
    static constexpr int maxPanelSkip = 9999;

    explicit PlotItemHist(QObject* parent = nullptr);
    ~PlotItemHist() override;

    PlotItem* clone(QObject* parent, uint32_t code) const override;
    QString getKeyword() const override;
    QString getPluginName() const override;
    IString getName() const override;
    QStringList getTreeNames2() const override;
    bool isDataAvailable() const override;

    bool modify(const kelvor::IParse& parse) override;
    bool modifyLegend(const kelvor::IParse& parse) override;
    QStringList getCommandSwitches() const override;
    QStringList getLegendCommandSwitches() const override;
    QList<QWidget*> addControls(QWidget* parent) override;
    QList<QWidget*> addLegendControls(QWidget* parent) override;
    void renderLegend(QPainter& painter, LegendBase* legend) override;
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    void generate(RenderTarget* target) override;

    int getBegin() const { return begin_; }
    int getEnd() const { return end_; }
    int getSkip() const { return skip_; }
    QString getVs() const { return vs_; }
    bool getVsReversed() const { return vsReversed_; }
    bool getVsRangeCaption() const { return vsRangeCaption_; }
    // The caption of the x quantity of the last generation.
    QString getVsName() const { return vsName_; }
    AttText& getVsCaption() const { return *vsCaption_; }
    int getSize() const;
    QString getHistory(int index) const;
    void removeHistory(int index);

public Q_SLOTS:
    // The new series' index; -1 (nothing added) without a program.
    int addHistory(const QString& id);
    void setBegin(int begin);
    void setEnd(int end);
    void setSkip(int skip);
    void setVs(const QString& name);
    void setVsReversed(bool reversed);
    void setVsRangeCaption(bool on);

Q_SIGNALS:
    void beginChanged(int begin);
    void endChanged(int end);
    void skipChanged(int skip);
    void vsChanged(const QString& name);
    void vsReversedChanged(bool reversed);
    void vsRangeCaptionChanged(bool on);

private:
    // Stores a step setting (negative as 0) and regenerates when it changed.
    void setStepValue(int& member, int value, void (PlotItemHist::*signal)(int));

    int begin_ = 0;
    int end_ = 0;
    int skip_ = 0;
    QString vs_;
    bool vsReversed_ = false;
    QString vsName_;
    AttText* vsCaption_;
    bool vsRangeCaption_ = false;
};

} // namespace kelvorxd
