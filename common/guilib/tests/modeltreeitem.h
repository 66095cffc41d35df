// TreeItem: a model plot item for the Model pane tree's tests and benchmarks, with a given
// specific name, plug-in id and type id, that may use a cut plane and a clip box and counts the
// calls the tree makes on it.
#pragma once

#include "viewshape/src/modelplotitem.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace kelvorxd::test {

class TreeItem : public ModelPlotItem {
public:
    TreeItem(const QString& name, const QString& id, int mot, bool cutPlane = false, bool clipBox = false,
             QObject* parent = nullptr)
        : ModelPlotItem(parent), name_(name), id_(id), mot_(mot), cutPlane_(cutPlane), clipBox_(clipBox)
    {
    }
    QString getPluginName() const override { return id_; }
    IString getName() const override { return IString(name_); }
    QString getSpecificName() const override { return name_; }
    PlotItem* clone(QObject* parent, uint32_t) const override
    {
        return new TreeItem(name_, id_, mot_, cutPlane_, clipBox_, parent);
    }
    QString getKeyword() const override { return id_.toLower(); }
    int getMpiType() const override { return mot_; }
    bool usesCutPlane() const override { return cutPlane_; }
    bool usesClipBox() const override { return clipBox_; }
    void setActivatedByUser() override { ++activatedByUser_; }
    void setEnabled(bool enabled) override { enabledCalls_ << enabled; }

    int activatedByUser_ = 0;
    QList<bool> enabledCalls_;

private:
    QString name_;
    QString id_;
    int mot_;
    bool cutPlane_;
    bool clipBox_;
};

} // namespace kelvorxd::test
