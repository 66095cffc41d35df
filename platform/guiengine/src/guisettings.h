// GuiSettings: the program's mirror of the engine's kernel settings (ISettings): the values
// the panes show, kept up to date from the engine's change signals and re-sent as Qt signals.
#pragma once

#include "kernel/interface/isettings.h"
#include "shared/src/signal.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace kelvorxd {

class GuiSettings : public QObject, public shared::Connector {
    Q_OBJECT
public:
    explicit GuiSettings(QObject* parent = nullptr);
    ~GuiSettings() override;

    static GuiSettings* global_;

    // Reads every value from the engine and follows its changes; null detaches.
    void attach(kelvor::ISettings* settings);

    bool getUnrepeatable() const { return unrepeatable_; }
    bool getReadOnly() const { return readOnly_; }
    bool getResultsState() const { return resultsState_; }
    QString getJobTitle() const { return jobTitle_; }
    uint32_t getUpdateInterval() const { return updateInterval_; }
    QString getCustomerTitle1() const { return customerTitle1_; }
    QString getCustomerTitle2() const { return customerTitle2_; }

Q_SIGNALS:
    void unrepeatableChanged(bool on);
    void readOnlyChanged(bool on);
    void resultsStateChanged(bool on);
    void jobTitleChanged(const QString& title);
    void updateIntervalChanged(uint cycles);

private:
    kelvor::ISettings* settings_ = nullptr;
    bool unrepeatable_ = false;
    bool readOnly_ = false;
    bool resultsState_ = false;
    QString jobTitle_;
    uint32_t updateInterval_ = 1;
    QString customerTitle1_;
    QString customerTitle2_;
};

} // namespace kelvorxd
