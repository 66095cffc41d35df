// The Save Image As dialog.
#include "guilib/src/saveimagedlg.h"

#include <QtCore/QSettings>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace kelvorxd {

// Lets the user pick a file, a pixel size and a format, and carries the settings from one dialog
// to the next through QSettings. The constructor loads them, derives the window and 4/3 sizes,
// then joins the spin boxes and the setters by signals in both directions. A setter changes the
// current size through sizeAndRatio(), adjusts the other side when a ratio binds it, and emits
// both numbers back to the boxes. This circle ends because a setter returns at once on an
// unchanged value.
const char* const pngFilter = "Portable Network Graphics (*.png)";
const char* const bmpFilter = "Windows Bitmap (*.bmp)";

namespace {

// Starting width of the high-definition sizes. The check box's tool tip and the two literal
// heights of 2850 (3800 * 3 / 4) depend on it and have to change with it.
constexpr int hdWidth = 3800;
constexpr double fourThree = 4.0 / 3.0;

// Shared by the constructor and the destructor, so that keys are read where they were written.
// There is no endGroup(), as each caller's QSettings is local and goes with its block.
void beginGroups(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("PlotModule"));
    settings.beginGroup(QStringLiteral("Bitmap Output"));
}

// The range is set before the value: a new QSpinBox runs from 0 to 99 and would cut 1024 down to
// 99. Callers connect the box afterwards, so filling it calls no setter.
QSpinBox* spinBox(QWidget* parent, const QString& tip, int low, int high, int step, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setToolTip(tip);
    spin->setWhatsThis(tip);
    spin->setRange(low, high);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

} // namespace

SaveImageDlg::SaveImageDlg(const QSize& windowSize, QWidget* parent, bool windowOnly)
    : KelvorFileDialog(parent, QString(), QString(), QString()),
      originalSize_(windowSize),
      windowSize_(-1, -1),
      hdWindowSize_(-1, -1),
      fourThreeSize_(-1, -1),
      hdFourThreeSize_(-1, -1),
      customSize_(-1, -1),
      hdCustomSize_(-1, -1)
{
    {
        QSettings settings;
        beginGroups(settings);
        customSize_.setWidth(settings.value(QStringLiteral("custom size x"), 1024).toInt());
        customSize_.setHeight(settings.value(QStringLiteral("custom size y"), 768).toInt());
        hdCustomSize_.setWidth(settings.value(QStringLiteral("hd custom size x"), hdWidth).toInt());
        hdCustomSize_.setHeight(settings.value(QStringLiteral("hd custom size y"), 2850).toInt());
        // A number outside the enum is kept: getSize() then answers with the window size, and
        // setWidth() and setHeight() store nothing.
        aspectType_ = AspectType(settings.value(QStringLiteral("aspect type"), 0).toInt());
        highDefinition_ = settings.value(QStringLiteral("high definition"), true).toBool();
        selectedFilter_ = settings.value(QStringLiteral("selected filter"),
                                         QString::fromLatin1(pngFilter)).toString();
        offset_ = settings.value(QStringLiteral("multi offset"), 4).toInt();
    }

    const int w = windowSize.width();
    const int h = windowSize.height();
    // The casts keep the fraction. A 1200 x 800 window has aspect 1.5, so its high-definition size
    // is 3800 x 2533 (2533.3 rounded) and its 4/3 size 1200 x 900.
    windowAspect_ = double(w) / double(h);
    windowSize_ = QSize(w, h);
    hdWindowSize_ = QSize(hdWidth, qRound(hdWidth / windowAspect_));
    fourThreeSize_ = QSize(w, qRound(w * 0.75));
    hdFourThreeSize_ = QSize(hdWidth, 2850);

    setModal(true);
    auto* group = new QGroupBox(QStringLiteral("Size"), this);
    auto* grid = new QGridLayout(group);
    const QSize size = getSize();

    auto* width = spinBox(group, QStringLiteral("Width of image (number of pixels)"), 16, 10240, 128,
                          size.width());
    auto* widthLabel = new QLabel(QStringLiteral("&Width:"), group);
    widthLabel->setBuddy(width);
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(width, 0, 1);
    connect(width, qOverload<int>(&QSpinBox::valueChanged), this, &SaveImageDlg::setWidth);
    connect(this, &SaveImageDlg::widthChanged, width, &QSpinBox::setValue);

    auto* height = spinBox(group, QStringLiteral("Height of image (number of pixels)"), 16, 10240,
                           128, size.height());
    auto* heightLabel = new QLabel(QStringLiteral("&Height:"), group);
    heightLabel->setBuddy(height);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(height, 1, 1);
    connect(height, qOverload<int>(&QSpinBox::valueChanged), this, &SaveImageDlg::setHeight);
    connect(this, &SaveImageDlg::heightChanged, height, &QSpinBox::setValue);

    auto* hd = new QCheckBox(QStringLiteral("High Definition"), group);
    hd->setToolTip(QStringLiteral("Start as a high-resolution bitmap.  Default to 3800 pixels wide."));
    hd->setChecked(highDefinition_);
    grid->addWidget(hd, 0, 3);
    connect(hd, &QCheckBox::toggled, this, &SaveImageDlg::setHighDefinition);

    // With windowOnly there are no aspect buttons, but the stored aspect still decides which size
    // is shown and how it is bound.
    if (windowOnly) {
        auto* offset = spinBox(group, QStringLiteral("Plot offset (number of pixels)"), 0, 50, 1,
                               offset_);
        auto* offsetLabel = new QLabel(QStringLiteral("&Offset:"), group);
        offsetLabel->setBuddy(offset);
        grid->addWidget(offsetLabel, 3, 0);
        grid->addWidget(offset, 3, 1);
        connect(offset, qOverload<int>(&QSpinBox::valueChanged), this, &SaveImageDlg::setOffset);
        connect(this, &SaveImageDlg::offsetChanged, offset, &QSpinBox::setValue);
    } else {
        auto* buttons = new QButtonGroup(group);
        const struct {
            const char* text;
            const char* tip;
        } aspects[] = {
            {"Window aspect", "Fix bitmap resolution to maintain the same aspect ratio as the window."},
            {"4/3 aspect", "Fix bitmap resolution to maintain a 4/3 aspect ratio."},
            {"Custom", "Use a custom resolution at any aspect ratio."},
        };
        // The button ids are the AspectType values, since idClicked passes the id straight to
        // setAspectType(); the order of the table has to follow the enum.
        for (int id = 0; id < 3; ++id) {
            auto* radio = new QRadioButton(QString::fromLatin1(aspects[id].text), group);
            radio->setToolTip(QString::fromLatin1(aspects[id].tip));
            radio->setChecked(unsigned(id) == aspectType_);
            buttons->addButton(radio, id);
            grid->addWidget(radio, id, 2);
        }
        connect(buttons, &QButtonGroup::idClicked, this,
                &SaveImageDlg::setAspectType);
        grid->setSizeConstraint(QLayout::SetFixedSize);
    }
    setTabOrder(width, height);

    gridLayout()->addWidget(group, 4, 1, 1, -1);
    setNameFilters({QString::fromLatin1(pngFilter), QString::fromLatin1(bmpFilter)});
    // Selects among the filters already set, so it has to follow setNameFilters().
    selectNameFilter(selectedFilter_);
    setWindowTitle(QStringLiteral("Save Image As"));
    setAcceptMode(AcceptSave);
}

SaveImageDlg::~SaveImageDlg()
{
    QSettings settings;
    beginGroups(settings);
    settings.setValue(QStringLiteral("custom size x"), customSize_.width());
    settings.setValue(QStringLiteral("custom size y"), customSize_.height());
    settings.setValue(QStringLiteral("hd custom size x"), hdCustomSize_.width());
    settings.setValue(QStringLiteral("hd custom size y"), hdCustomSize_.height());
    settings.setValue(QStringLiteral("aspect type"), int(aspectType_));
    settings.setValue(QStringLiteral("high definition"), highDefinition_);
    settings.setValue(QStringLiteral("selected filter"), selectedNameFilter());
    settings.setValue(QStringLiteral("multi offset"), offset_);
}

QString SaveImageDlg::getFile() const
{
    // Cuts the extension out of the filter text: "Windows Bitmap (*.bmp)" loses everything up to
    // the star, then the closing bracket, which leaves ".bmp". A new filter has to end in one such
    // pattern.
    QString extension = selectedNameFilter();
    extension.remove(0, extension.lastIndexOf(QChar('*')) + 1);
    extension.chop(1);
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return QString();
    QString file = files.front();
    if (!file.endsWith(extension, Qt::CaseSensitive))
        file += extension;
    return file;
}

QSize SaveImageDlg::getSize() const
{
    switch (aspectType_) {
    case WindowsAspect: return highDefinition_ ? hdWindowSize_ : windowSize_;
    case FourThreeAspect: return highDefinition_ ? hdFourThreeSize_ : fourThreeSize_;
    case CustomAspect: return highDefinition_ ? hdCustomSize_ : customSize_;
    }
    return windowSize_;
}

// Hands out the member itself so that the setters can edit it; its switch has to pick the same
// member as the one in getSize().
double SaveImageDlg::sizeAndRatio(QSize** size)
{
    switch (aspectType_) {
    case WindowsAspect:
        *size = highDefinition_ ? &hdWindowSize_ : &windowSize_;
        return windowAspect_;
    case FourThreeAspect:
        *size = highDefinition_ ? &hdFourThreeSize_ : &fourThreeSize_;
        return fourThree;
    case CustomAspect:
        *size = highDefinition_ ? &hdCustomSize_ : &customSize_;
        return 0.0;
    }
    return 0.0;
}

// Each value as it is when emitted: the first signal may already have changed the size
// through a spin box that clamped it.
void SaveImageDlg::emitSize()
{
    Q_EMIT widthChanged(getSize().width());
    Q_EMIT heightChanged(getSize().height());
}

void SaveImageDlg::setWidth(int width)
{
    if (width == getSize().width())
        return;
    QSize* size = nullptr;
    const double ratio = sizeAndRatio(&size);
    if (size) {
        size->setWidth(width);
        // The ratio is width over height: at 4/3 a width of 1000 gives a height of 750. The result
        // may lie below the box's range: at ratio 2 a width of 16 stores a height of 8, the height
        // box clamps to 16, and if that changes the box, setHeight(16) makes the size 32 x 16.
        if (ratio != 0.0)
            size->setHeight(qRound(width / ratio));
    }
    emitSize();
}

void SaveImageDlg::setHeight(int height)
{
    if (height == getSize().height())
        return;
    QSize* size = nullptr;
    const double ratio = sizeAndRatio(&size);
    if (size) {
        size->setHeight(height);
        if (ratio != 0.0)
            size->setWidth(qRound(height * ratio));
    }
    emitSize();
}

void SaveImageDlg::setAspectType(int aspect)
{
    if (AspectType(aspect) == aspectType_)
        return;
    // Stored before the signals go out, so that emitSize() and the setters called back by the
    // boxes already work on the new size.
    aspectType_ = AspectType(aspect);
    Q_EMIT aspectTypeChanged(aspect);
    emitSize();
}

// Switches to the other member of the pair and leaves the first untouched, so switching back
// restores its numbers.
void SaveImageDlg::setHighDefinition(bool on)
{
    if (on == highDefinition_)
        return;
    highDefinition_ = on;
    Q_EMIT highDefinitionChanged(on);
    emitSize();
}

void SaveImageDlg::setOffset(int offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    Q_EMIT offsetChanged(offset);
}

} // namespace kelvorxd
