// PrintPage: a Listing page, the console tab that a long listing is moved into: its view
// (PrintOutput) with the listing's header above its text, a Save Listing action and a delete
// action. Every live Listing page is in the class-wide list, in creation order. New pages take
// their font, text colour and background from three program-wide defaults, read from the
// settings group "Terminal" once per run and written back whenever one is set.
#pragma once

#include "guilib/src/consoletabspage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QAction;

namespace kelvorxd {

class PrintOutput;

class PrintPage : public ConsoleTabsPage {
    Q_OBJECT
public:
    explicit PrintPage(const QString& label);
    ~PrintPage() override;

    static const QList<PrintPage*>& getList() { return list_; }

    QString getTypeName() const override { return QStringLiteral("Listing"); }
    kelvor::ControlPanelEntry* getEntry() override { return nullptr; }
    QList<QAction*> getToolbarActionList() override { return {saveAction_}; }
    void fillToolbarWithWindowTools() override { ConsoleTabsPage::fillToolbarWithWindowTools(); }
    void setActive(bool active) override;
    bool isCloseable() const override { return true; }
    // "List " and the label (also the page's title).
    QString getPageTitle() const { return QStringLiteral("List ") + label_; }
    QString getTabName() const override { return label_; }
    QString getContextName() const override { return label_; }
    QString getUndoName() const override { return QStringLiteral("---"); }
    QString getViewDocumentName() const override { return getPageTitle(); }
    void addToContextToolBar(QToolBar* bar) override;
    // Deletes the page at once.
    void close() override;
    bool saveAs() override;
    bool canClose() const override { return true; }
    bool canSaveAs() const override { return true; }
    bool canDestroy() const override { return true; }
    bool isDocument() const override { return true; }
    bool getPaneIcon(kelvor::guibase::IIcon* icon) const override;

    void setHeader(const QString& s);
    void output(const QString& s);
    void synchronize();
    PrintOutput* target() const { return target_; }
    QAction* saveAction() const { return saveAction_; }
    QAction* deleteAction() const { return deleteAction_; }

    // Save Listing: asks for a file (starting in the current folder, then in the last file
    // exported) and writes the listing there.
    void exportContents();

    static QFont defaultFont();
    static QColor defaultColor();
    static QColor defaultBackground();
    static void setDefaultFont(const QFont& font);
    static void setDefaultColor(const QColor& color);
    static void setDefaultBackground(const QColor& color);

public Q_SLOTS:
    void onF1Help();

private:
    static void loadDefaults();
    static void storeDefaults();

    QString label_;
    PrintOutput* target_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* deleteAction_ = nullptr;

    static QList<PrintPage*> list_;
    // The last file exported; the current folder until the first export.
    static QString exportPath_;
};

} // namespace kelvorxd
