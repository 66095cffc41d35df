// PlotPageProperties: one plot's settings: its name, legend, job and view title lines, whether
// it makes movie frames and the number of its next frame, and whether the print-bounds
// guidelines are drawn. default_ is the instance that holds the defaults new plots copy (made
// by the plot module with def true). Setters store only a changed value and then emit the
// value's own signal; the movie and guideline flags also emit changed(), the frame index and
// the name do not. Changes of the legend and the titles are reported as changed().
#pragma once

#include "viewshape/src/displayproperties.h"

#include "viewframe/src/attributes.h"

#include "base/src/istring.h"

#include <QtCore/QString>

namespace kelvorxd {

class Legend;

class PlotPageProperties : public DisplayProperties {
    Q_OBJECT
public:
    // def: the defaults instance, which becomes default_ (until it is destroyed).
    PlotPageProperties(QObject* parent, bool def);
    ~PlotPageProperties() override;

    static PlotPageProperties* default_;

    // Frame numbers run from 0 to 9999: the index stored for i is 0 for i of 0 or less, else
    // i modulo 10000.
    static constexpr int movieIndexCount_ = 10000;
    static int movieIndexOf(int i);

    // The base, the legend, then both titles in 12 point black "Arial", switched off, the view
    // title with its own text "Plot Title"; the movie settings, guideline flag and name stay.
    void clear() override;
    // The base's record, then "Legend", "Movie", "NextMovieIndex", "JobTitle", "ViewTitle",
    // "Target"; the name is not written. restore refuses (false) any other label.
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    // The base's panels, then "Job Title", "Plot Title" (with the title's text box at its end),
    // "Target", "Movie" (the index enabled only while the box is ticked) and, with
    // includeDefault and a legend, "Legend".
    QList<AttributeWidget*> addControls(QWidget* widget, bool includeDefault) override;
    // The base's keys, then in group the legend's keys, "job title" and "view title" (the
    // titles' own keys), "movie", "next movie index" and "target"; each value loaded is
    // applied as by its setter (defaults: off, 1, off).
    void load(QSettings& settings, const QString& group) override;
    void store(QSettings& settings, const QString& group) const override;
    // The same in the application's settings, group "PlotPage".
    virtual void load();
    virtual void store() const;

    int getNextMovieIndex() const { return nextMovieIndex_; }
    bool getMovie() const { return movie_; }
    Legend* getLegend() const { return legend_; }
    AttText* getJobTitle() { return &jobTitle_; }
    const AttText* getJobTitle() const { return &jobTitle_; }
    AttText* getViewTitle() { return &viewTitle_; }
    const AttText* getViewTitle() const { return &viewTitle_; }
    bool getTarget() const { return target_; }
    IString getName() const { return IString(name_); }
    // The legend's own panels in parent; none without a legend.
    QList<AttributeWidget*> addLegendControls(QWidget* parent, bool defaults);

public Q_SLOTS:
    void setMovie(bool on);
    void setNextMovieIndex(int index);
    void setTarget(bool on);
    void setName(const QString& name);

Q_SIGNALS:
    void movieChanged(bool on);
    void nextMovieIndexChanged(int index);
    void targetChanged(bool on);
    void plotNameChanged(const QString& name);

private:
    Legend* legend_ = nullptr;
    int nextMovieIndex_ = 1;
    bool movie_ = false;
    AttText jobTitle_;
    AttText viewTitle_;
    bool target_ = false;
    QString name_;
};

} // namespace kelvorxd
