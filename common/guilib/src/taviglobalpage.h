// The scripting runtime's global symbols in the program. TaviSymbolTableWidget draws the
// public globals (name, type, value; names beginning "$" are private and not shown), read
// through tavi::IMain inside a ClaimProgram scope, and scrolls with a scroll bar beside it. It
// reads them again on the engine's scripting-symbol notice and after every command (the
// command notice: an assignment in a script line changes symbols without a notice of its own).
// TaviGlobalPage is the console tab "TAVI Global Symbols" that frames the table;
// ControlSetTaviGlobals is a control-panel set over the same kind of table.
#pragma once

#include "guilib/src/consoletabspage.h"
#include "shared/src/signal.h"
#include "viewgrund/src/controlpanel.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <vector>

class QHBoxLayout;
class QScrollBar;
class QVBoxLayout;

namespace kelvor {
class KelvorSplitter;
}

namespace kelvorxd {

namespace guimodule {

class TaviSymbolTableWidget : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString type;
        QString value;
    };

    TaviSymbolTableWidget(QScrollBar* bar, QWidget* parent);

    const std::vector<Row>& rows() const { return rows_; }
    // Rows that fit below the header.
    int visibleRows() const;

public Q_SLOTS:
    // Reads the public globals again (none without an engine) and repaints.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Subscribes to the scripting-symbol and command notices once the engine is there.
    void listen();
    void updateBar();

    QScrollBar* bar_ = nullptr;
    std::vector<Row> rows_;
    bool listening_ = false;
};

class ControlSetTaviGlobals : public kelvor::ControlSet {
    Q_OBJECT
public:
    ControlSetTaviGlobals(QWidget* parent, const QString& name, bool caption);

    TaviSymbolTableWidget* table() const { return table_; }
    QString getName() const override { return name_; }

private:
    QString name_;
    QScrollBar* bar_ = nullptr;
    TaviSymbolTableWidget* table_ = nullptr;
};

} // namespace guimodule

class TaviGlobalPage : public ConsoleTabsPage, public shared::Connector {
    Q_OBJECT
public:
    static const QString typeName_;
    static TaviGlobalPage* global_;
    static TaviGlobalPage* instance() { return global_; }

    explicit TaviGlobalPage(QWidget* parent);
    ~TaviGlobalPage() override;

    QString getTabName() const override { return typeName_; }
    QString getTypeName() const override { return typeName_; }
    QString getContextName() const override { return getTypeName(); }
    QString getViewDocumentName() const override { return getTypeName(); }
    QString getUndoName() const override { return QStringLiteral("---"); }
    bool canDestroy() const override { return false; }
    bool canClose() const override { return false; }
    void addToContextToolBar(QToolBar*) override {}
    kelvor::PageSplitter* getMainSplitter() const override { return nullptr; }
    kelvor::ControlPanelEntry* getEntry() override { return nullptr; }
    QList<QAction*> getToolbarActionList() override { return {}; }
    void fillToolbarWithWindowTools() override { ConsoleTabsPage::fillToolbarWithWindowTools(); }
    // The largest console dock, else the largest dock of any kind.
    QDockWidget* getStartingTab() const override;

    guimodule::TaviSymbolTableWidget* table() const { return widget_; }
    QScrollBar* scrollBar() const { return bar_; }
    kelvor::KelvorSplitter* splitter() const { return contentSplitter_; }

public Q_SLOTS:
    // The page's own update; the main window's menus are refreshed while the page is active.
    void onPeriodicUpdate() override;
    void onF1Help();

private:
    QVBoxLayout* layout_ = nullptr;
    kelvor::KelvorSplitter* contentSplitter_ = nullptr;
    QScrollBar* bar_ = nullptr;
    guimodule::TaviSymbolTableWidget* widget_ = nullptr;
};

} // namespace kelvorxd
