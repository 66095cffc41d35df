// The program's mirror of the kernel settings.
#include "guiengine/src/guisettings.h"

namespace kelvorxd {

// Keeps local copies of the engine's settings, so the getters answer without calling the engine.
// The attach call drops the old source's connections, copies every value, then connects handlers
// that store each change before any matching Qt signal is emitted. A slot that reads the getter
// therefore sees the new value. The newest instance is reachable through the static pointer.
GuiSettings* GuiSettings::global_ = nullptr;

GuiSettings::GuiSettings(QObject* parent) : QObject(parent)
{
    global_ = this;
}

GuiSettings::~GuiSettings()
{
    // Detaching calls into the attached settings object, so that object must still exist here.
    attach(nullptr);
    // A newer instance may have taken the pointer; only its current holder clears it.
    if (global_ == this)
        global_ = nullptr;
}

void GuiSettings::attach(kelvor::ISettings* settings)
{
    if (settings_) {
        settings_->unrepeatableChanged.disconnect(this);
        settings_->readOnlyChanged.disconnect(this);
        settings_->resultsStateChanged.disconnect(this);
        settings_->jobTitleChanged.disconnect(this);
        settings_->updateIntervalChanged.disconnect(this);
        settings_->customerTitle1Changed.disconnect(this);
        settings_->customerTitle2Changed.disconnect(this);
    }
    settings_ = settings;
    // After a detach the getters keep the last values read.
    if (!settings_)
        return;
    // This first read emits nothing: slots connected earlier hear only later changes.
    unrepeatable_ = settings_->getUnrepeatable();
    readOnly_ = settings_->getReadOnly();
    resultsState_ = settings_->getResultsState();
    jobTitle_ = settings_->getJobTitle();
    updateInterval_ = settings_->getUpdateInterval();
    customerTitle1_ = settings_->getCustomerTitle1();
    customerTitle2_ = settings_->getCustomerTitle2();
    settings_->unrepeatableChanged.connect(this, [this](bool on) {
        unrepeatable_ = on;
        Q_EMIT unrepeatableChanged(on);
    });
    settings_->readOnlyChanged.connect(this, [this](bool on) {
        readOnly_ = on;
        Q_EMIT readOnlyChanged(on);
    });
    settings_->resultsStateChanged.connect(this, [this](bool on) {
        resultsState_ = on;
        Q_EMIT resultsStateChanged(on);
    });
    settings_->jobTitleChanged.connect(this, [this](const QString& title) {
        jobTitle_ = title;
        Q_EMIT jobTitleChanged(title);
    });
    settings_->updateIntervalChanged.connect(this, [this](uint32_t cycles) {
        updateInterval_ = cycles;
        Q_EMIT updateIntervalChanged(cycles);
    });
    // The two customer titles are stored without a Qt signal, so readers must ask the getters.
    settings_->customerTitle1Changed.connect(this,
                                             [this](const QString& t) { customerTitle1_ = t; });
    settings_->customerTitle2Changed.connect(this,
                                             [this](const QString& t) { customerTitle2_ = t; });
}

} // namespace kelvorxd
