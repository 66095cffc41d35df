// Kernel settings for plot tests and looks: the job and customer titles they are given, neutral
// answers for the rest.
#pragma once

#include "kernel/interface/isettings.h"

namespace kelvorxd::plottest {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Keeps three strings and answers constants for everything else. The job title and the two
// customer titles are the whole state: a setter stores the text in a public member and the getter
// returns it, so a test may write the member directly or go through the interface. The other
// setters drop their argument, so after setEcho(true) getEcho() is still false. Those ignored
// arguments are why the unused-parameter warning is off around the class.
class TitleSettings final : public kelvor::ISettings {
public:
    QString job_;
    QString customer1_;
    QString customer2_;
    bool getSafeConversion() const override { return false; }
    void setSafeConversion(bool on) override {}
    bool getUnrepeatable() const override { return false; }
    void setUnrepeatable(bool on) override {}
    bool getReadOnly() const override { return false; }
    void setReadOnly(bool on) override {}
    bool getResultsState() const override { return false; }
    void setResultsState(bool on) override {}
    QString getJobTitle() const override { return job_; }
    void setJobTitle(const QString& title) override { job_ = title; }
    // The one constant here that is not false, zero or empty; setUpdateInterval(10) leaves it at
    // 1.
    uint32_t getUpdateInterval() const override { return 1; }
    void setUpdateInterval(uint32_t cycles) override {}
    QString getCustomerTitle1() const override { return customer1_; }
    void setCustomerTitle1(const QString& title) override { customer1_ = title; }
    QString getCustomerTitle2() const override { return customer2_; }
    void setCustomerTitle2(const QString& title) override { customer2_ = title; }
    bool getEcho() const override { return false; }
    void setEcho(bool on) override {}
    bool getLog() const override { return false; }
    QString getLogFileName() const override { return {}; }
    // Answers false and stores neither argument, so getLogFileName() is still empty afterwards.
    bool setLogFileName(const QString& name, shared::IFile::OpenAction action) override { return false; }
    bool getAutoModelSave() const override { return false; }
    void setAutoModelSave(bool on) override {}
    double getAutoModelSaveInterval() const override { return 0.0; }
    void setAutoModelSaveInterval(double hours) override {}
    QString getAutoModelSaveDirectory() const override { return {}; }
    void setAutoModelSaveDirectory(const QString& directory) override {}
};
#pragma GCC diagnostic pop

} // namespace kelvorxd::plottest
