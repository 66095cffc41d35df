// The Listing page.
#include "guilib/src/printpage.h"

#include "guilib/src/kelvorapplication.h"
#include "guilib/src/printoutput.h"
#include "guiengine/src/guiprogram.h"
#include "shared/src/settings.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QSettings>
#include <QtWidgets/QAction>
#include <QtWidgets/QFrame>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace kelvorxd {

QList<PrintPage*> PrintPage::list_;
QString PrintPage::exportPath_;

namespace {

// The defaults of new Listing pages, made on first use (a font needs the application).
struct PrintPageDefaults {
    QFont font{QStringLiteral("Courier New"), 8, QFont::Normal, false};
    QColor color{Qt::black};
    QColor background{222, 232, 246};
    // False until the settings have been read. Up to then the other members hold the built-in
    // values, which also serve as fallbacks for keys the settings lack.
    bool loaded = false;
};

PrintPageDefaults& printPageDefaults()
{
    static PrintPageDefaults defaults;
    return defaults;
}

// The group is already open on the object returned, so callers use bare key names. The caller owns
// the object, and pending writes are flushed when it is destroyed.
std::unique_ptr<QSettings> printPageSettings()
{
    auto settings = std::make_unique<QSettings>(
        QSettings::UserScope, QString::fromStdString(shared::Settings::globalOrganization()),
        QString::fromStdString(shared::Settings::globalApplication()));
    settings->beginGroup(QStringLiteral("Terminal"));
    return settings;
}

QIcon printPageIcon(const char* normal, const char* active)
{
    QIcon icon;
    icon.addFile(QString::fromLatin1(normal), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QString::fromLatin1(active), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

} // namespace

PrintPage::PrintPage(const QString& label) : ConsoleTabsPage(nullptr), label_(label)
{
    list_.append(this);
    setObjectName(QStringLiteral("PrintPage"));
    setPageTitle(getPageTitle());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    initToolbar();
    layout->addWidget(getToolBar());
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("color:silver"));
    layout->addWidget(line, 1);
    // The view takes the defaults as they are now. Setting a default later does not go through the
    // list of pages, so it shows only in pages made afterwards.
    target_ = new PrintOutput(this, defaultFont(), defaultColor(), defaultBackground());
    layout->addWidget(target_, 0);
    target_->show();

    saveAction_ = new QAction(this);
    saveAction_->setIcon(printPageIcon(":/Icons/save_normal.png", ":/Icons/save_active.png"));
    saveAction_->setToolTip(QStringLiteral("Save Listing"));
    connect(saveAction_, &QAction::triggered, this, [this](bool) { exportContents(); });
    deleteAction_ = new QAction(this);
    deleteAction_->setIcon(
        printPageIcon(":/Icons/deletepage_normal.png", ":/Icons/deletepage_active.png"));
    deleteAction_->setToolTip(QStringLiteral("Delete Page"));
    // Deletion is put off to the event loop because the action belongs to the page and is still
    // emitting its signal here. Deleting the page at once would destroy the sender in the middle
    // of its own call.
    connect(deleteAction_, &QAction::triggered, this, [this](bool) { deleteLater(); });
}

PrintPage::~PrintPage()
{
    list_.removeAll(this);
}

void PrintPage::setActive(bool active)
{
    Page::setActive(active);
    if (!active)
        return;
    if (target_)
        target_->body()->setFocus(Qt::OtherFocusReason);
    // The page is activated many times, and UniqueConnection keeps one press of F1 from opening
    // the help once per activation. It needs a member function to compare, so a lambda would not
    // do here.
    if (GuiProgram* program = ProgramAccess::instance())
        if (QAction* f1 = program->f1HelpAction())
            connect(f1, &QAction::triggered, this, &PrintPage::onF1Help, Qt::UniqueConnection);
}

void PrintPage::onF1Help()
{
    if (kelvor::Application* app = kelvor::Application::global_)
        app->showContextHelp(QStringLiteral("ui/doc/listing_pane/listingoverview.html"),
                             QString(), QString());
}

void PrintPage::addToContextToolBar(QToolBar* bar)
{
    bar->addAction(saveAction_);
}

// Nothing may touch the page after this call. A handler of one of the page's own actions has to
// use deleteLater instead, as the delete action does.
void PrintPage::close()
{
    delete this;
}

bool PrintPage::saveAs()
{
    exportContents();
    return true;
}

bool PrintPage::getPaneIcon(kelvor::guibase::IIcon* icon) const
{
    icon->addFile(QStringLiteral(":/Icons/listing_new_off.png"), QSize(), QIcon::Normal,
                  QIcon::Off);
    return true;
}

void PrintPage::setHeader(const QString& s)
{
    if (target_)
        target_->setHeader(s);
}

void PrintPage::output(const QString& s)
{
    if (target_)
        target_->output(s);
}

void PrintPage::synchronize()
{
    if (target_)
        target_->synchronize();
}

void PrintPage::exportContents()
{
    if (!target_)
        return;
    // The path is shared by all Listing pages, so an export from one page sets where the dialog of
    // the next one starts.
    if (exportPath_.isEmpty())
        exportPath_ = kelvor::getCurrentDirectory();
    QString filter;
    QString name = kelvor::KelvorFileDialog::getSaveFileName(
        this, QStringLiteral("Select file to export list to"), exportPath_,
        QStringLiteral("Export File (*.txt);;Any File(*)"), &filter);
    if (name.isEmpty())
        return;
    // The filter chosen in the dialog goes along with the name, so the extension can follow from
    // it. The completed name is remembered before writing, so the next dialog starts there even if
    // the write fails.
    name = kelvor::guibase::addExtension(name, filter);
    exportPath_ = name;
    target_->exportToFile(name);
}

// Reads the three values once per run; later calls return at the flag. Each value is read with its
// present content as the fallback, so a missing key leaves the built-in one.
void PrintPage::loadDefaults()
{
    PrintPageDefaults& d = printPageDefaults();
    if (d.loaded)
        return;
    const auto s = printPageSettings();
    d.font = s->value(QStringLiteral("list font"), d.font).value<QFont>();
    d.color = s->value(QStringLiteral("list color"), d.color).value<QColor>();
    d.background = s->value(QStringLiteral("list back2"), d.background).value<QColor>();
    d.loaded = true;
}

void PrintPage::storeDefaults()
{
    // Without this load, a first call would write the built-in values over the stored ones.
    loadDefaults();
    const PrintPageDefaults& d = printPageDefaults();
    const auto s = printPageSettings();
    s->setValue(QStringLiteral("list font"), d.font);
    s->setValue(QStringLiteral("list color"), d.color);
    s->setValue(QStringLiteral("list back2"), d.background);
}

QFont PrintPage::defaultFont()
{
    loadDefaults();
    return printPageDefaults().font;
}

QColor PrintPage::defaultColor()
{
    loadDefaults();
    return printPageDefaults().color;
}

QColor PrintPage::defaultBackground()
{
    loadDefaults();
    return printPageDefaults().background;
}

// The load has to come before the assignment. Otherwise storeDefaults would do the first load
// itself and replace the new font with the stored one before writing. The colour and background
// setters depend on the same order, and each setter writes all three values.
void PrintPage::setDefaultFont(const QFont& font)
{
    loadDefaults();
    printPageDefaults().font = font;
    storeDefaults();
}

void PrintPage::setDefaultColor(const QColor& color)
{
    loadDefaults();
    printPageDefaults().color = color;
    storeDefaults();
}

void PrintPage::setDefaultBackground(const QColor& color)
{
    loadDefaults();
    printPageDefaults().background = color;
    storeDefaults();
}

} // namespace kelvorxd
