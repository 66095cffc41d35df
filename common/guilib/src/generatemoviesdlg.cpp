// The Generate Movie Frames dialog and its run.
#include "guilib/src/generatemoviesdlg.h"

#include "guiengine/src/guikernelinput.h"
#include "guilib/src/guikernel.h"
#include "guilib/src/kelvorapplication.h"
#include "guilib/src/kelvormainwindow.h"
#include "guilib/src/plotmodule.h"
#include "guilib/src/plotpage.h"
#include "guilib/src/projectmodule.h"
#include "guilib/src/terminalmodule.h"
#include "viewgrund/src/application.h"
#include "viewgrund/src/currentdirectory.h"
#include "viewgrund/src/guibase.h"
#include "viewgrund/src/kelvorfiledialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace kelvorxd {

const char* const GenerateMoviesDlg::res_WS_UHD4K = "Widescreen (16:9) UHD/4K (3840 X 2160)";
const char* const GenerateMoviesDlg::res_WS_HD = "Widescreen (16:9) HD (1920 X 1080)";
const char* const GenerateMoviesDlg::res_WS_SD = "Widescreen (16:9) SD (854 X 480)";
const char* const GenerateMoviesDlg::res_WS_LD = "Widescreen (16:9) LD (640 X 360)";
const char* const GenerateMoviesDlg::res_S_HD = "Standard (4:3) HD (1024 X 768)";
const char* const GenerateMoviesDlg::res_S_SD = "Standard (4:3) SD (800 X 600)";
const char* const GenerateMoviesDlg::res_S_LD = "Standard (4:3) LD (400 X 300)";
const char* const GenerateMoviesDlg::res_Custom = "Custom";

// A borrowed pointer that replaces the program's own plot module as the source of plots while it
// is not null. Nothing here deletes it, so its owner must keep it alive as long as a dialog may
// use it.
GenerateMoviesDlg::PlotSource* GenerateMoviesDlg::plotSource_ = nullptr;

namespace {

// One fixed frame size and the label it has in the combo box. The text is reached through the
// address of the public constant, so the label is written down once.
struct MoviePreset {
    const char* const* text;
    int width;
    int height;
};

// In the combo box's order; "Custom" has no size and is not here.
const MoviePreset moviePresets[] = {
    {&GenerateMoviesDlg::res_WS_UHD4K, 3840, 2160}, {&GenerateMoviesDlg::res_WS_HD, 1920, 1080},
    {&GenerateMoviesDlg::res_WS_SD, 854, 480},      {&GenerateMoviesDlg::res_WS_LD, 640, 360},
    {&GenerateMoviesDlg::res_S_HD, 1024, 768},      {&GenerateMoviesDlg::res_S_SD, 800, 600},
    {&GenerateMoviesDlg::res_S_LD, 400, 300},
};

// The limits of the spin boxes: the index field stops counting at the first one, and each image
// side is clamped to 1 to the second one.
constexpr int maxMovieIndex = 999999999;
constexpr int maxMovieSide = 99999;

// A plot page of the program's plot module, watched: it may go while events are processed.
class MovieModulePage final : public GenerateMoviesDlg::FramePage {
public:
    explicit MovieModulePage(PlotPage* page) : page_(page) {}
    bool exists() const override { return !page_.isNull(); }
    QString getTabName() const override { return page_ ? page_->getTabName() : QString(); }
    bool saveImageToFile(const QSize& size, const QString& fileName, int dpi) override
    {
        return page_ && page_->saveImageToFile(size, fileName, dpi);
    }

private:
    // Becomes null by itself when the page is destroyed. The methods above therefore test it at
    // each call, and a page that has gone gives an empty name and a failed save instead of a
    // dangling pointer.
    QPointer<PlotPage> page_;
};

class MovieModulePlots final : public GenerateMoviesDlg::PlotSource {
public:
    QStringList getPlotNames() const override { return PlotModule::getPlotNamesOfProject(); }
    std::unique_ptr<GenerateMoviesDlg::FramePage> getByName(const QString& name) override
    {
        // A missing module and an unknown name both give null, which generateImages() takes as a
        // plot to pass over. The returned wrapper belongs to the caller, while the page itself
        // stays with the plot module.
        PlotModule* module = PlotModule::instance();
        PlotPage* page = module ? module->getByName(name) : nullptr;
        if (!page)
            return nullptr;
        return std::make_unique<MovieModulePage>(page);
    }
};

GenerateMoviesDlg::PlotSource& moviePlots()
{
    // The default source is built on the first call and lives until the program ends, so the
    // returned reference stays valid. plotSource_ is read at each call, so a change to it takes
    // effect at once.
    static MovieModulePlots modulePlots;
    return GenerateMoviesDlg::plotSource_ ? *GenerateMoviesDlg::plotSource_ : modulePlots;
}

// The frame's file name: only the literal "%1", "%2" and "%3" of the template are replaced,
// in one pass from left to right (a replacement is not scanned again, so a plot named "%2"
// stays so); braces, "%4" and everything else stay as typed.
QString movieFrameFileName(const QString& nameTemplate, const QString& plot, const QString& file,
                           const QString& index)
{
    QString out;
    // The 4 is room for ".png". It is a size hint only; a longer result just makes the string
    // grow.
    out.reserve(nameTemplate.size() + plot.size() + file.size() + index.size() + 4);
    for (int i = 0; i < nameTemplate.size(); ++i) {
        const QChar c = nameTemplate.at(i);
        // A "%" at the very end gets a null character as its neighbour, which matches no digit, so
        // the sign is kept as typed.
        const QChar next = i + 1 < nameTemplate.size() ? nameTemplate.at(i + 1) : QChar();
        // One digit is looked at, so "%12" gives the plot name followed by "2". With plot "Flow"
        // and index 7, "%1_%3" becomes "Flow_7.png"; in "%%1" the first sign is copied and the
        // rest is replaced, giving "%Flow.png".
        if (c == QLatin1Char('%') && next >= QLatin1Char('1') && next <= QLatin1Char('3')) {
            out += next == QLatin1Char('1') ? plot : next == QLatin1Char('2') ? file : index;
            // Steps over the digit, which would otherwise be copied after the replacement.
            ++i;
        } else {
            out += c;
        }
    }
    return out + QStringLiteral(".png");
}

QDir movieStartFolder()
{
    const QDir current(kelvor::getCurrentDirectory());
    return current.exists() ? current : QDir::home();
}

// Makes a row that no list owns yet; the caller has to add it to a list, which then deletes it.
// Setting the check state is also what makes the check box appear, since an item without one shows
// none.
QListWidgetItem* movieRow(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Appends without clearing first, so calling it twice on one list would double the rows.
void fillMovieList(QListWidget* list, const QStringList& names)
{
    for (const QString& name : names)
        list->addItem(movieRow(name, false));
}

// Checks every row whose text is one of the names (exactly).
void checkMovieRows(QListWidget* list, const QStringList& names)
{
    // Rows are only ever checked here, not unchecked, and a name without a row is passed over. A
    // stored path that is no longer in the project's list is therefore dropped quietly.
    for (const QString& name : names)
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == name)
                list->item(row)->setCheckState(Qt::Checked);
}

QStringList checkedMovieRows(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            texts << list->item(row)->text();
    return texts;
}

// Checked when some rows are checked and none unchecked, unchecked for the opposite, partially
// checked for a mix; no rows leave the box as it is. The box's signals are blocked.
void setMovieTristate(QCheckBox* box, int checked, int unchecked)
{
    // Without the blocker the change would reach the box's own handler and be taken for a click.
    // With 2 of 5 rows checked the box turns partially checked; the handler would pass that state
    // to setMovieRows(), which would check all 5.
    const QSignalBlocker block(box);
    if (checked > 0 && unchecked == 0)
        box->setCheckState(Qt::Checked);
    else if (checked == 0 && unchecked > 0)
        box->setCheckState(Qt::Unchecked);
    else if (checked > 0 && unchecked > 0)
        box->setCheckState(Qt::PartiallyChecked);
}

void countSelectedMovieRows(const QListWidget* list, int* checked, int* unchecked)
{
    *checked = 0;
    *unchecked = 0;
    for (const QListWidgetItem* item : list->selectedItems()) {
        if (item->checkState() == Qt::Checked)
            ++*checked;
        else if (item->checkState() == Qt::Unchecked)
            ++*unchecked;
    }
}

void countAllMovieRows(const QListWidget* list, int* checked, int* unchecked)
{
    *checked = 0;
    *unchecked = 0;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked)
            ++*checked;
        else
            ++*unchecked;
    }
}

// A new box state given to rows: partially checked and checked check them.
void setMovieRows(const QList<QListWidgetItem*>& items, int newState)
{
    // Clicking a tristate box goes from unchecked to partially checked and only then to checked.
    // Taking the middle state as checked makes the first click on an empty box check the rows,
    // after which updateControls() shows the box as fully checked.
    const Qt::CheckState state = newState == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
    for (QListWidgetItem* item : items)
        item->setCheckState(state);
}

// Collects the rows into a separate list, so "include all" and "include selection" can share
// setMovieRows().
QList<QListWidgetItem*> allMovieRows(const QListWidget* list)
{
    QList<QListWidgetItem*> items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row);
    return items;
}

QSpinBox* movieSpinBox(QWidget* parent, const char* name, int low, int high)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(low, high);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return spin;
}

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A window that asks for the user: a dialog or message box, or another main window, shown on
// screen. Pop-ups, tool tips, splash screens and widgets shown off screen for rendering do not.
bool movieInterruptingWindow(const QWidget* w)
{
    // Child widgets also receive Show events, so anything that is not a window of its own is ruled
    // out first.
    if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return false;
    // A progress dialog is a QDialog too, so it has to be ruled out before the test below would
    // accept it.
    if (qobject_cast<const QProgressDialog*>(w))
        return false;
    return qobject_cast<const QDialog*>(w) || qobject_cast<const QMainWindow*>(w);
}

} // namespace

// Works in a fixed order: build the widgets, fill the lists, apply the stored settings, bring the
// controls into line, and connect the signals near the end. The stored check marks need the rows
// to exist, and applying them before the connections keeps the handlers from running for each
// restored value.
GenerateMoviesDlg::GenerateMoviesDlg(QWidget* parent)
    : KelvorDialog(QStringLiteral("Generate Movie Frames"), parent)
{
    setObjectName(QStringLiteral("GenerateMoviesDlg"));

    auto* intro = new QLabel(
        QStringLiteral("Replays the chosen results or save files one after another and writes "
                       "an image of each chosen plot after every file."),
        this);
    intro->setWordWrap(true);
    vlay_->addWidget(intro);

    auto* columns = new QHBoxLayout;
    vlay_->addLayout(columns);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    columns->addLayout(left, 2);
    columns->addSpacing(5);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    columns->addWidget(separator);
    columns->addSpacing(5);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    columns->addLayout(right, 1);

    // Left: the files.
    auto* fileRow = new QHBoxLayout;
    resultFilesRadio_ =
        named(new QRadioButton(QStringLiteral("&Result files"), this), "resultFilesRadio");
    saveFilesRadio_ =
        named(new QRadioButton(QStringLiteral("&Save files"), this), "saveFilesRadio");
    // Two buttons in one group exclude each other, so checking one of them clears the other.
    fileGroup_.addButton(resultFilesRadio_);
    fileGroup_.addButton(saveFilesRadio_);
    includeSelCheck_ =
        named(new QCheckBox(QStringLiteral("&Include selection"), this), "includeSelCheck");
    // The third state shows a mix of checked and unchecked rows; updateControls() works it out
    // from the visible list.
    includeSelCheck_->setTristate(true);
    includeAllCheck_ =
        named(new QCheckBox(QStringLiteral("I&nclude all"), this), "includeAllCheck");
    includeAllCheck_->setTristate(true);
    fileRow->addWidget(resultFilesRadio_);
    fileRow->addWidget(saveFilesRadio_);
    fileRow->addSpacing(35);
    fileRow->addWidget(includeSelCheck_);
    fileRow->addSpacing(7);
    fileRow->addWidget(includeAllCheck_);
    fileRow->addStretch();
    left->addLayout(fileRow);
    resultsList_ = named(new QListWidget(this), "resultsList");
    resultsList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    saveFileList_ = named(new QListWidget(this), "saveFileList");
    saveFileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(resultsList_);
    left->addWidget(saveFileList_);
    auto* addRow = new QHBoxLayout;
    addFilesButton_ =
        named(new QPushButton(QStringLiteral("&Add Files..."), this), "addFilesButton");
    addRow->addSpacing(40);
    addRow->addStretch();
    addRow->addWidget(addFilesButton_);
    left->addLayout(addRow);

    // Right: the plots and the size.
    auto* plotRow = new QHBoxLayout;
    plotRow->setSpacing(4);
    includeSelPlotsCheck_ =
        named(new QCheckBox(QStringLiteral("In&clude selection"), this), "includeSelPlotsCheck");
    includeSelPlotsCheck_->setTristate(true);
    includeAllPlotsCheck_ =
        named(new QCheckBox(QStringLiteral("Inc&lude all"), this), "includeAllPlotsCheck");
    includeAllPlotsCheck_->setTristate(true);
    plotRow->addWidget(new QLabel(QStringLiteral("Plots"), this));
    plotRow->addSpacing(35);
    plotRow->addWidget(includeSelPlotsCheck_);
    plotRow->addSpacing(7);
    plotRow->addWidget(includeAllPlotsCheck_);
    plotRow->addStretch();
    right->addLayout(plotRow);
    plotsList_ = named(new QListWidget(this), "plotsList");
    plotsList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right->addWidget(plotsList_);
    right->addSpacing(3);
    auto* sizeRow = new QHBoxLayout;
    auto* sizeLabel = new QLabel(QStringLiteral("I&mage resolution:"), this);
    // The lower limit of 1 keeps an empty image size out: a stored side of 0 or less becomes 1.
    imageResWidth_ = movieSpinBox(this, "imageResWidth", 1, maxMovieSide);
    imageResWidth_->setAlignment(Qt::AlignRight);
    imageResWidth_->setValue(640);
    imageResHeight_ = movieSpinBox(this, "imageResHeight", 1, maxMovieSide);
    imageResHeight_->setAlignment(Qt::AlignRight);
    imageResHeight_->setValue(480);
    sizeLabel->setBuddy(imageResWidth_);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(imageResWidth_, 2);
    sizeRow->addWidget(new QLabel(QStringLiteral("X"), this));
    sizeRow->addWidget(imageResHeight_, 2);
    right->addLayout(sizeRow);
    resolutionCombo_ = named(new QComboBox(this), "resolutionCombo");
    // The combo box gets its entries from the same table that resolutionComboChanged() and
    // xyToCombo() search, so a new preset needs a row in that table only. "Custom" is added apart
    // because it has no size.
    for (const MoviePreset& preset : moviePresets)
        resolutionCombo_->addItem(QString::fromLatin1(*preset.text));
    resolutionCombo_->addItem(QString::fromLatin1(res_Custom));
    right->addWidget(resolutionCombo_);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    vlay_->addWidget(rule);

    // Below: data file, output folder, template and index, the buttons.
    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    vlay_->addLayout(grid);
    auto* dataNote =
        new QLabel(QStringLiteral("An intermediate data file can be executed between loading each "
                                  "result/save file and capturing its images."),
                   this);
    dataNote->setWordWrap(true);
    grid->addWidget(dataNote, 0, 0, 1, 3);
    auto* dataLabel = new QLabel(QStringLiteral("Data &file:"), this);
    dataFilePathEdit_ = named(new QLineEdit(this), "dataFilePathEdit");
    dataLabel->setBuddy(dataFilePathEdit_);
    browseDataFileButton_ =
        named(new QPushButton(QStringLiteral("&Browse"), this), "browseDataFileButton");
    browseDataFileButton_->setAutoDefault(false);
    browseDataFileButton_->setDefault(false);
    grid->addWidget(dataLabel, 1, 0);
    grid->addWidget(dataFilePathEdit_, 1, 1);
    grid->addWidget(browseDataFileButton_, 1, 2);
    auto* dirLabel = new QLabel(QStringLiteral("&Output directory:"), this);
    outputDirEdit_ = named(new QLineEdit(this), "outputDirEdit");
    dirLabel->setBuddy(outputDirEdit_);
    browseButton_ = named(new QPushButton(QStringLiteral("Bro&wse"), this), "browseButton");
    browseButton_->setDefault(true);
    grid->addWidget(dirLabel, 2, 0);
    grid->addWidget(outputDirEdit_, 2, 1);
    grid->addWidget(browseButton_, 2, 2);
    auto* nameLabel = new QLabel(QStringLiteral("O&utput file name template:"), this);
    outputNameEdit_ = named(new QLineEdit(this), "outputNameEdit");
    nameLabel->setBuddy(outputNameEdit_);
    auto* indexLabel = new QLabel(QStringLiteral("In&dex:"), this);
    fileNameIndex_ = movieSpinBox(this, "fileNameIndex", 0, maxMovieIndex);
    indexLabel->setBuddy(fileNameIndex_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(outputNameEdit_, 1);
    nameRow->addWidget(indexLabel);
    nameRow->addWidget(fileNameIndex_);
    grid->addWidget(nameLabel, 3, 0);
    grid->addLayout(nameRow, 3, 1, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("%1 = Plot Name, %2 = Save/Result File Name, %3 = Index"), this),
        4, 0);
    auto* buttonRow = new QHBoxLayout;
    generateButton_ = named(new QPushButton(QStringLiteral("&Generate"), this), "generateButton");
    cancelButton_ = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    buttonRow->addSpacing(50);
    buttonRow->addWidget(generateButton_);
    buttonRow->addWidget(cancelButton_);
    grid->addLayout(buttonRow, 4, 1, 1, 2);

    // The output folder starts at the project file's folder (home when that has gone), or the
    // working directory before the project has a file.
    const KelvorMainWindow* window = KelvorMainWindow::instance();
    const QString projectPath = window ? window->getProjectPath() : QString();
    if (projectPath.isEmpty()) {
        outputDirEdit_->setText(kelvor::getCurrentDirectory());
    } else {
        const QString folder = QFileInfo(projectPath).absolutePath();
        outputDirEdit_->setText(QDir(folder).exists() ? folder : QDir::homePath());
    }

    // The lists are filled before the stored settings are read, because checkMovieRows() can only
    // check rows that are already there.
    loadResultFileList();
    loadSaveFileList();
    loadPlotList();

    const ProjectModule::MovieData data = ProjectModule::getMovieDefaults();
    (data.useResults_ ? resultFilesRadio_ : saveFilesRadio_)->setChecked(true);
    // An empty stored folder means that there is none, and the folder chosen above stays.
    if (!data.outDir_.isEmpty())
        outputDirEdit_->setText(data.outDir_);
    imageResWidth_->setValue(data.size_.width());
    imageResHeight_->setValue(data.size_.height());
    checkMovieRows(resultsList_, data.resultFiles_);
    checkMovieRows(saveFileList_, data.saveFiles_);
    checkMovieRows(plotsList_, data.plots_);
    outputNameEdit_->setText(data.outputFileName_);
    fileNameIndex_->setValue(data.index_);
    if (!data.dataFile_.isEmpty())
        dataFilePathEdit_->setText(data.dataFile_);

    // The signals are not connected yet, so the visibility, the tristate boxes and the Generate
    // button have to be set by this direct call.
    updateControls();

    connect(resultFilesRadio_, &QRadioButton::clicked, this, &GenerateMoviesDlg::updateControls);
    connect(saveFilesRadio_, &QRadioButton::clicked, this, &GenerateMoviesDlg::updateControls);
    connect(resultsList_, &QListWidget::itemSelectionChanged, this,
            &GenerateMoviesDlg::onItemSelectionChanged);
    connect(resultsList_, &QListWidget::itemChanged, this, &GenerateMoviesDlg::updateControls);
    connect(saveFileList_, &QListWidget::itemSelectionChanged, this,
            &GenerateMoviesDlg::onItemSelectionChanged);
    connect(saveFileList_, &QListWidget::itemChanged, this, &GenerateMoviesDlg::updateControls);
    connect(includeSelCheck_, &QCheckBox::stateChanged, this,
            &GenerateMoviesDlg::onIncludeSelStateChanged);
    connect(includeAllCheck_, &QCheckBox::stateChanged, this,
            &GenerateMoviesDlg::onIncludeAllStateChanged);
    connect(plotsList_, &QListWidget::itemSelectionChanged, this,
            &GenerateMoviesDlg::updateControls);
    connect(plotsList_, &QListWidget::itemChanged, this, &GenerateMoviesDlg::updateControls);
    connect(includeSelPlotsCheck_, &QCheckBox::stateChanged, this,
            &GenerateMoviesDlg::onIncludeSelPlotsStateChanged);
    connect(includeAllPlotsCheck_, &QCheckBox::stateChanged, this,
            &GenerateMoviesDlg::onIncludeAllPlotsStateChanged);
    connect(addFilesButton_, &QPushButton::clicked, this, &GenerateMoviesDlg::onAddFile);
    // The overloaded signal carries an index here, which the lambda turns into the text that
    // resolutionComboChanged() compares with the presets.
    connect(resolutionCombo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { resolutionComboChanged(resolutionCombo_->itemText(index)); });
    connect(imageResWidth_, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &GenerateMoviesDlg::resolutionValueChanged);
    connect(imageResHeight_, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &GenerateMoviesDlg::resolutionValueChanged);
    connect(browseDataFileButton_, &QPushButton::clicked, this,
            &GenerateMoviesDlg::onBrowseDataFile);
    connect(browseButton_, &QPushButton::clicked, this, &GenerateMoviesDlg::onBrowse);
    connect(generateButton_, &QPushButton::clicked, this, &GenerateMoviesDlg::onGenerate);
    connect(cancelButton_, &QPushButton::clicked, this, &GenerateMoviesDlg::reject);

    // Selects the preset for the restored size. The resulting change signal writes the same two
    // numbers back, or nothing at all for "Custom", so the size is not altered.
    xyToCombo(imageResWidth_->value(), imageResHeight_->value());
}

GenerateMoviesDlg::~GenerateMoviesDlg()
{
    // onGenerate() installs the filter on the application and this is where it is removed. For a
    // dialog that never ran, the call has no effect.
    qApp->removeEventFilter(this);
}

// Replaces nine characters one for one, so the length stays the same: "a/b:c" becomes "a_b_c".
// Dots are kept, which matters because the extension is cut off later. Used for plot names and for
// the full paths of added files.
QString GenerateMoviesDlg::acceptableFileName(QString s)
{
    for (const char c : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'})
        s.replace(QLatin1Char(c), QLatin1Char('_'));
    return s;
}

// Closes the dialog without touching userInterrupted_. eventFilter() uses it to put the dialog
// away during a run, and processFile() can show it again; reject() by contrast asks the run to
// stop.
void GenerateMoviesDlg::accept()
{
    QDialog::accept();
}

void GenerateMoviesDlg::reject()
{
    // During a run the button labelled "Stop" ends up here. Its click is delivered inside
    // processEvents(), so the run goes on after this returns and ends when it next tests for a
    // stop.
    userInterrupted_ = true;
    QDialog::reject();
}

// --- The lists and controls

void GenerateMoviesDlg::loadResultFileList()
{
    // Without a terminal module the list stays empty, and Generate stays disabled unless the user
    // adds files by hand.
    if (const TerminalModule* terminal = TerminalModule::instance())
        fillMovieList(resultsList_, terminal->getResultFileList().getNames());
}

void GenerateMoviesDlg::loadSaveFileList()
{
    if (const TerminalModule* terminal = TerminalModule::instance())
        fillMovieList(saveFileList_, terminal->getSaveFileList().getNames());
}

void GenerateMoviesDlg::loadPlotList()
{
    fillMovieList(plotsList_, moviePlots().getPlotNames());
}

// Both results are written without a null check, so both pointers must be valid.
void GenerateMoviesDlg::getNumResultFilesChecked(int* numResultsChecked, int* numResultsUnchecked)
{
    countAllMovieRows(resultsList_, numResultsChecked, numResultsUnchecked);
}

void GenerateMoviesDlg::getNumSaveFilesChecked(int* numSaveFilesChecked, int* numSaveFilesUnchecked)
{
    countAllMovieRows(saveFileList_, numSaveFilesChecked, numSaveFilesUnchecked);
}

// Derives the visible list, the four tristate boxes and the Generate button from the radio buttons
// and rows. The handlers call it after each change, so it must give the same result when run
// repeatedly; it changes the tristate boxes with their signals blocked and so doesn't set off
// their handlers.
void GenerateMoviesDlg::updateControls()
{
    // Makes sure that one kind of file is chosen, since the code below treats "not results" as
    // save files.
    if (!resultFilesRadio_->isChecked() && !saveFilesRadio_->isChecked())
        resultFilesRadio_->setChecked(true);
    const bool results = resultFilesRadio_->isChecked();
    resultsList_->setVisible(results);
    saveFileList_->setVisible(!results);
    const QListWidget* visible = results ? resultsList_ : saveFileList_;

    int checked = 0;
    int unchecked = 0;
    // With no row selected both counts are 0 and setMovieTristate() leaves the old state in place,
    // so the box is disabled instead of showing something out of date.
    includeSelCheck_->setEnabled(!visible->selectedItems().isEmpty());
    countSelectedMovieRows(visible, &checked, &unchecked);
    setMovieTristate(includeSelCheck_, checked, unchecked);

    if (results)
        getNumResultFilesChecked(&checked, &unchecked);
    else
        getNumSaveFilesChecked(&checked, &unchecked);
    setMovieTristate(includeAllCheck_, checked, unchecked);
    // Taken from the counts of the whole visible list, and stored now because the same two
    // variables are used again for the plots below.
    const bool fileChecked = checked > 0;

    // Only plots the project still has count.
    bool plotChecked = false;
    for (const QString& name : moviePlots().getPlotNames()) {
        for (int row = 0; row < plotsList_->count(); ++row) {
            if (plotsList_->item(row)->text() == name) {
                // Assigned and followed by a break, so the first row with the name decides, and
                // the search over the plots ends with the first one that is checked.
                plotChecked = plotsList_->item(row)->checkState() == Qt::Checked;
                break;
            }
        }
        if (plotChecked)
            break;
    }
    // After a run that went through to the end, generationComplete_ keeps the button disabled
    // however the check marks change.
    generateButton_->setEnabled(fileChecked && plotChecked && !generationComplete_ && !running_);

    includeSelPlotsCheck_->setEnabled(!plotsList_->selectedItems().isEmpty());
    countSelectedMovieRows(plotsList_, &checked, &unchecked);
    setMovieTristate(includeSelPlotsCheck_, checked, unchecked);
    countAllMovieRows(plotsList_, &checked, &unchecked);
    setMovieTristate(includeAllPlotsCheck_, checked, unchecked);
}

void GenerateMoviesDlg::onItemSelectionChanged()
{
    updateControls();
}

// Reached through the user's clicks, because updateControls() blocks the box's signals when it
// sets the state. With three unchecked rows selected, the first click checks all three and the
// next one clears them.
void GenerateMoviesDlg::onIncludeSelStateChanged(int newState)
{
    setMovieRows((resultFilesRadio_->isChecked() ? resultsList_ : saveFileList_)->selectedItems(),
                 newState);
    updateControls();
}

void GenerateMoviesDlg::onIncludeAllStateChanged(int newState)
{
    // The rows are gathered before any is changed. Each change triggers updateControls(), which
    // may alter the box again, but newState is a copy and stays the same for the remaining rows.
    setMovieRows(allMovieRows(resultFilesRadio_->isChecked() ? resultsList_ : saveFileList_),
                 newState);
    updateControls();
}

void GenerateMoviesDlg::onIncludeSelPlotsStateChanged(int newState)
{
    setMovieRows(plotsList_->selectedItems(), newState);
    updateControls();
}

void GenerateMoviesDlg::onIncludeAllPlotsStateChanged(int newState)
{
    setMovieRows(allMovieRows(plotsList_), newState);
    updateControls();
}

// --- Sizes

void GenerateMoviesDlg::resolutionComboChanged(const QString& newString)
{
    for (const MoviePreset& preset : moviePresets) {
        if (newString == QLatin1String(*preset.text)) {
            // Both spin boxes must be silent while the pair changes. Going from 640 x 480 to 1920
            // x 1080, the width alone would give 1920 x 480, which is no preset, and xyToCombo()
            // would switch the combo box to "Custom" in between.
            const QSignalBlocker blockWidth(imageResWidth_);
            const QSignalBlocker blockHeight(imageResHeight_);
            imageResWidth_->setValue(preset.width);
            imageResHeight_->setValue(preset.height);
            return;
        }
    }
}

// Either spin box may have sent the value, so it is ignored and both boxes are read.
void GenerateMoviesDlg::resolutionValueChanged(int value)
{
    Q_UNUSED(value)
    xyToCombo(imageResWidth_->value(), imageResHeight_->value());
}

void GenerateMoviesDlg::xyToCombo(int x, int y)
{
    // Starts from "Custom" and is replaced only if both sides match. The preset sizes all differ,
    // so at most one fits: 854 x 480 selects its entry, while 640 x 480 stays "Custom".
    QString text = QString::fromLatin1(res_Custom);
    for (const MoviePreset& preset : moviePresets)
        if (preset.width == x && preset.height == y)
            text = QString::fromLatin1(*preset.text);
    // If the index changes, resolutionComboChanged() runs and writes the sizes that are already
    // there, with signals blocked. This is where the exchange between combo box and spin boxes
    // ends.
    resolutionCombo_->setCurrentIndex(
        resolutionCombo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// --- Files and folders

void GenerateMoviesDlg::onAddFile()
{
    if (resultFilesRadio_->isChecked())
        onAddResultFile();
    else if (saveFilesRadio_->isChecked())
        onAddSaveFile();
}

namespace {

// Asks for files and appends each chosen one as a checked row marked as added here; the last
// ends up the only selected row, scrolled into view. A cancelled dialog adds nothing.
void addMovieFiles(QWidget* parent, QListWidget* list, const QString& caption,
                   const QString& filter)
{
    QString selected;
    const QStringList paths = kelvor::KelvorFileDialog::getOpenFileNames(
        parent, caption, movieStartFolder().absolutePath(), filter, &selected);
    for (const QString& path : paths) {
        QListWidgetItem* item = movieRow(path, true);
        // The mark tells replay() that this row is not one of the project's files; its second loop
        // looks for just these rows. It is set before the row joins the list, so no itemChanged is
        // sent for it.
        item->setData(Qt::UserRole, true);
        // Cleared for each file, so that the selection doesn't grow in the extended selection mode
        // and the last file ends up as the only selected one.
        list->clearSelection();
        list->addItem(item);
        list->setCurrentItem(item);
        list->scrollToItem(item);
    }
}

} // namespace

void GenerateMoviesDlg::onAddResultFile()
{
    addMovieFiles(this, resultsList_, QStringLiteral("Add Result Files"),
                  QStringLiteral("Result files (*.result *.b3result *.b2result *.j3result "
                                 "*.j2result *.tmresult);;All Files (*.*)"));
    // Run after a cancelled dialog too, where it finds nothing new and changes nothing.
    updateControls();
}

void GenerateMoviesDlg::onAddSaveFile()
{
    addMovieFiles(this, saveFileList_, QStringLiteral("Add Save Files"),
                  QStringLiteral("Save files (*.sav *.b3sav *.b2sav *.j3sav *.j2sav "
                                 "*.tmsav);;All Files (*.*)"));
    updateControls();
}

void GenerateMoviesDlg::onBrowseDataFile()
{
    QString start = movieStartFolder().absolutePath();
    const QString typed = dataFilePathEdit_->text().trimmed();
    // The dialog opens at the typed file if that exists; otherwise it opens in the usual start
    // folder.
    if (!typed.isEmpty() && QFileInfo(typed).isFile())
        start = QFileInfo(typed).absoluteFilePath();
    QString filter = QStringLiteral("Text Files (*.txt)");
    // The text file filter above is the fallback when there is no kernel to ask for its file
    // masks.
    if (const GuiKernel* kernel = GuiKernel::instance())
        filter = QStringLiteral("%1 Data Files (%2)")
                     .arg(KelvorApplication::getEngineName(),
                          kernel->getDataFileMasks().join(QLatin1Char(' ')));
    filter += QStringLiteral(";;All Files (*.*)");
    const QString file = kelvor::KelvorFileDialog::getOpenFileName(
        this, QStringLiteral("Intermediate Data File"), start, filter);
    // A cancelled dialog returns an empty name, and the path typed before is kept.
    if (!file.isEmpty())
        dataFilePathEdit_->setText(file);
}

void GenerateMoviesDlg::onBrowse()
{
    const QString folder = kelvor::KelvorFileDialog::getExistingDirectory(
        this, QStringLiteral("Output Directory"), movieStartFolder().absolutePath(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog |
            QFileDialog::DontUseCustomDirectoryIcons);
    if (!folder.isEmpty())
        outputDirEdit_->setText(folder);
}

// Stores the choices of both file lists, not just the visible one, so switching the radio button
// later doesn't lose the other selection. The index stored here is the one before the run;
// onGenerate() stores the advanced one at the end.
void GenerateMoviesDlg::saveSettings()
{
    ProjectModule::MovieData data;
    data.useResults_ = resultFilesRadio_->isChecked();
    data.outDir_ = outputDirEdit_->text().trimmed();
    data.size_ = QSize(imageResWidth_->value(), imageResHeight_->value());
    data.outputFileName_ = outputNameEdit_->text().trimmed();
    data.index_ = fileNameIndex_->value();
    data.dataFile_ = dataFilePathEdit_->text().trimmed();
    data.resultFiles_ = checkedMovieRows(resultsList_);
    data.saveFiles_ = checkedMovieRows(saveFileList_);
    data.plots_ = checkedMovieRows(plotsList_);
    ProjectModule::setMovieDefaults(data);
    // The choices are handed to the project module, so the window is told that there is something
    // to save.
    if (KelvorMainWindow* window = KelvorMainWindow::instance())
        window->setModified(true);
}

// --- The run

void GenerateMoviesDlg::onGenerate()
{
    // The run processes events, so a second click could arrive while the first call is still at
    // work. This guard keeps the runs from nesting.
    if (running_)
        return;
    running_ = true;
    saveSettings();
    generateButton_->setEnabled(false);
    cancelButton_->setText(QStringLiteral("Stop"));
    // The results of the previous run are cleared before the filter is installed, so nothing it
    // records for this run is wiped out.
    userInterrupted_ = false;
    machineInterrupted_ = false;
    causedByDialog_ = false;
    generationComplete_ = false;
    numFramesGenerated_ = 0;
    // Installed on the application object so that it sees Escape and new windows anywhere in the
    // program, not only in this dialog. Installing it again for a later run doesn't make it run
    // twice.
    qApp->installEventFilter(this);

    if (resultFilesRadio_->isChecked())
        onResultFileGenerate();
    else if (saveFilesRadio_->isChecked())
        onSaveFileGenerate();

    QString text;
    // The outcome is settled and put into words before the message box opens. The filter is still
    // installed then, and the box's Show event can set the interruption flags and close this
    // dialog.
    if (shouldStop()) {
        text = QStringLiteral("Frame generation was interrupted.\n\n%1 images were generated.")
                   .arg(numFramesGenerated_);
        if (causedByDialog_)
            text += QStringLiteral(
                "\n\nThe appearance of a dialog or message box has interrupted movie generation.");
    } else {
        text = QStringLiteral("Frame generation is complete.\n\n%1 images were generated.")
                   .arg(numFramesGenerated_);
        generationComplete_ = true;
    }
    running_ = false;
    // The field has moved on by one for each frame attempted, so storing it lets the next run
    // continue the numbering instead of reusing indices.
    ProjectModule::setMovieFrameIndex(fileNameIndex_->value());
    QMessageBox::information(parentWidget(), windowTitle(), text, QMessageBox::Ok);
}

void GenerateMoviesDlg::onResultFileGenerate()
{
    const TerminalModule* terminal = TerminalModule::instance();
    // The names are asked for anew instead of being read from the rows, so a file that has left
    // the project since the dialog opened is not loaded. Without a terminal module only the files
    // added by hand are replayed.
    replay(resultsList_, terminal ? terminal->getResultFileList().getNames() : QStringList(),
           "model results import %1");
}

void GenerateMoviesDlg::onSaveFileGenerate()
{
    const TerminalModule* terminal = TerminalModule::instance();
    replay(saveFileList_, terminal ? terminal->getSaveFileList().getNames() : QStringList(),
           "model restore %1");
}

// Loads each checked file with the command and lets processFile() make its images. It ends early
// when a stop is requested or a file fails to load. The check marks are read just before each
// file, so changes the user makes during the run count for the files still to come.
void GenerateMoviesDlg::replay(QListWidget* list, const QStringList& projectFiles,
                               const char* command)
{
    QDir dir(outputDirEdit_->text().trimmed());
    // mkpath() creates missing parent folders as well. If it fails, warning() also marks the run
    // as interrupted, so onGenerate() doesn't report it as complete.
    if (!dir.exists() && !QDir().mkpath(dir.absolutePath())) {
        warning(QStringLiteral("Can't create directory \"%1\"").arg(dir.absolutePath()));
        return;
    }
    // The project's files in the project's order, then the files added here in row order.
    for (int i = 0; i < projectFiles.size() && !shouldStop(); ++i) {
        const QString& entry = projectFiles.at(i);
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem* item = list->item(row);
            if (item->text() != entry)
                continue;
            if (item->checkState() == Qt::Checked && !processFile(dir, entry, entry, command))
                return;
            // Only the first row with this text stands for the project's file, whether it is
            // checked or not.
            break;
        }
    }
    for (int row = 0; row < list->count() && !shouldStop(); ++row) {
        const QListWidgetItem* item = list->item(row);
        // The rows filled from the project have no such mark, so files dealt with by the first
        // loop are not loaded again here.
        if (!item->data(Qt::UserRole).toBool() || item->checkState() != Qt::Checked)
            continue;
        const QString path = item->text();
        // The load command gets the real path, while the frame name is made from the path with its
        // separators replaced. For "C:/runs/a.result" that is "C__runs_a.result", and the "%2"
        // part becomes "C__runs_a", so files of the same name in different folders stay apart.
        if (!processFile(dir, path, acceptableFileName(path), command))
            return;
    }
}

// Returns false only if the load command fails, which makes replay() give up. Stop requests are
// not reported this way; they stay in the interruption flags, which replay() tests before the next
// file.
bool GenerateMoviesDlg::processFile(QDir& dir, const QString& path, const QString& name,
                                    const char* command)
{
    if (!sendPathCommand(command, path))
        return false;
    // A window that appeared while the file loaded no longer counts.
    machineInterrupted_ = false;
    // Stays false when there is no main window, so the test below then interrupts nothing.
    bool model = false;
    if (const KelvorMainWindow* window = KelvorMainWindow::instance())
        window->isModified(&model, nullptr);
    // A model that counts as modified right after loading ends the run before any image of this
    // file is made.
    if (model)
        machineInterrupted_ = true;
    // Delivers waiting clicks and key presses, so that a click on "Stop" or an Escape is known
    // before the test that follows.
    QCoreApplication::processEvents();
    // eventFilter() closes this dialog when another window appears. If the run is to go on, the
    // dialog comes back here with the size and position it had before.
    if (!shouldStop() && isHidden()) {
        show();
        // A default QSize is -1 by -1, so the size is applied only after one has been saved.
        if (savedSize_.width() >= 0 && savedSize_.height() >= 0)
            resize(savedSize_);
        move(savedPos_);
    }
    if (!shouldStop())
        generateImages(dir, name);
    QCoreApplication::processEvents();
    return true;
}

// Runs the optional data file, then saves one image for each checked plot. It doesn't test for a
// stop between plots: once the loop has begun it goes through the whole list, and a stop takes
// effect before the next file.
void GenerateMoviesDlg::generateImages(QDir& dir, QString resultOrSaveFileName)
{
    // Drops the folder and the last extension only, so "case.v2.sav" gives "case.v2" for "%2".
    const QString fileName = QFileInfo(resultOrSaveFileName).completeBaseName();
    const QString nameTemplate = outputNameEdit_->text().trimmed();
    const QString dataFile = dataFilePathEdit_->text().trimmed();
    // A path that names no existing file is passed over and the images are made without it. If the
    // file exists but its command fails, no image is made for this result, since the plots would
    // not show the intended state.
    if (!dataFile.isEmpty() && QFileInfo(dataFile).isFile() &&
        !sendPathCommand("program call %1", dataFile))
        return;
    // Lets pending updates run after the data file, before the plots are captured.
    QCoreApplication::processEvents();
    const QSize size(imageResWidth_->value(), imageResHeight_->value());

    PlotSource& plots = moviePlots();
    for (int row = 0; row < plotsList_->count(); ++row) {
        if (plotsList_->item(row)->checkState() == Qt::Checked) {
            std::unique_ptr<FramePage> page;
            // An exception leaves page null, so this plot gets no image and uses up no index, and
            // the loop goes on with the next row.
            try {
                page = plots.getByName(plotsList_->item(row)->text());
            } catch (const std::exception& e) {
                warning(QString::fromUtf8(e.what()));
            }
            QCoreApplication::processEvents();
            // Events were processed since the page was looked up, and it may have been closed
            // meanwhile, so its existence is tested again.
            if (page && page->exists()) {
                // The plot name is a part of the file name: no separators, nothing that
                // leaves the output folder.
                const QString plot = acceptableFileName(page->getTabName());
                // The index is read before it is stepped and moves on even if saving fails.
                // Starting at 7 with two plots, the frames get 7 and 8 and the field then shows 9.
                const QString index = QString::number(fileNameIndex_->value());
                fileNameIndex_->stepUp();
                // A template without "%1" and "%3" gives the same path for each plot of a file;
                // "%3" is the part that changes with every frame.
                const QString path = QDir::cleanPath(
                    dir.absoluteFilePath(movieFrameFileName(nameTemplate, plot, fileName, index)));
                // Only saved images are counted, so the number reported at the end can be smaller
                // than the advance of the index.
                if (page->saveImageToFile(size, path, 0))
                    ++numFramesGenerated_;
            }
        }
        QCoreApplication::processEvents();
    }
}

// Puts the quoted path in place of "%1" and sends the command. An empty reply means success; other
// text is shown as a warning and makes the result false. A path that can't be quoted is reported
// in the same way, and nothing is sent.
bool GenerateMoviesDlg::sendPathCommand(const char* command, const QString& path)
{
    QString quoted;
    try {
        quoted = kelvor::guibase::encodeInQuotes(path);
    } catch (const std::exception& e) {
        warning(QString::fromUtf8(e.what()));
        return false;
    }
    const QString reply =
        GuiKernelInput::sendCommand(QString::fromLatin1(command).arg(quoted), true, false);
    if (reply.isEmpty())
        return true;
    warning(reply);
    return false;
}

// Shows the text and also stops the run, because the callers don't set machineInterrupted_
// themselves. The flag is set after the box has been closed.
void GenerateMoviesDlg::warning(const QString& text)
{
    QMessageBox::warning(this, kelvor::Application::getDialogTitle(), text, QMessageBox::Ok);
    machineInterrupted_ = true;
}

// Watches the events of the whole application for two reasons to stop: the Escape key and a new
// window that wants the user's attention.
bool GenerateMoviesDlg::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        userInterrupted_ = true;
        // The key press is used up here, so that it doesn't also close the dialog or reach another
        // widget.
        return true;
    }
    // This dialog is left out because processFile() shows it again during the run, which would
    // otherwise count as an interruption. The widget test comes before the cast, which is valid
    // for widgets only.
    if (event->type() == QEvent::Show && obj != this && obj->isWidgetType() &&
        movieInterruptingWindow(static_cast<QWidget*>(obj))) {
        machineInterrupted_ = true;
        causedByDialog_ = true;
        // Size and position are saved before accept() hides the dialog, because processFile() uses
        // them to put it back.
        savedSize_ = size();
        savedPos_ = pos();
        accept();
    }
    // The event is passed on, so the window that caused the interruption still opens.
    return false;
}

} // namespace kelvorxd
