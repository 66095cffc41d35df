// Application: the program's application base (a QApplication): the one instance, the widget
// that parents the program's dialogs, the dialog title, and the queries the product's
// application answers. The product completes it (KelvorApplication).
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QApplication>

class QTimer;

namespace kelvor {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* global_;

    // The parent of the program's modal dialogs and message boxes: the main window, null
    // before it exists.
    static QWidget* getCenterWidget();
    // The title of the program's dialogs (the application name).
    static QString getDialogTitle();
    // Whether the program shows the engine's object tree; the base answers false.
    virtual bool useObjectTree() const { return false; }
    virtual QString getHelpFileFrontPage() const { return QString(); }
    // Opens a documentation page; the base has no help to show.
    virtual void showContextHelp(const QString& page, const QString& file, const QString& search)
    {
        Q_UNUSED(page)
        Q_UNUSED(file)
        Q_UNUSED(search)
    }
    // The folder of the program's executable.
    static QString getApplicationDir();

    // The automatic-test log the console appends errors to.
    static QString autoTestLogFileName_;

    // The interval of periodicUpdate in milliseconds (defaultPeriodicInterval unless changed;
    // 0 or less stops the signal).
    static constexpr int defaultPeriodicInterval = 500;
    void setPeriodicInterval(int milliseconds);
    int periodicInterval() const;

Q_SIGNALS:
    void applicationActivated();
    // Emitted at the periodic interval while the event loop runs; the main window hands it to
    // every page (IPage::onPeriodicUpdate).
    void periodicUpdate();
    void requestImmediateUpdate();

private:
    QTimer* periodic_ = nullptr;
};

} // namespace kelvor
