// GlobalPlotPageProperties: the settings every plot shares: the default print size, the movie
// settings (interval in steps, image format, image size, file-name prefix), the DXF warning
// switch and, through the base, the most distinct labels of a colour-label plot
// (AttColorMap::maxLabels_, maxLabels()/setMaxLabels). global_ is the plot module's one; the
// options dialog works on copies. Each setter stores only a changed value and then emits the
// value's own signal and changed().
//
// modify reads the keywords "print-size", "movie-interval", "movie-extension", "movie-size" and
// "movie-prefix"; getCommand writes the settings back as command lines. No command of the
// program calls either yet: the plot command's "print-size" and "movie" keywords go straight to
// the setters.
#pragma once

#include "viewshape/src/displayproperties.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kelvor {
class IParse;
}

namespace kelvorxd {

class GlobalPlotPageProperties : public GlobalDisplayProperties {
    Q_OBJECT
public:
    // The non-copy one becomes global_ (until it is destroyed).
    GlobalPlotPageProperties(QObject* parent, bool copy);
    ~GlobalPlotPageProperties() override;

    static GlobalPlotPageProperties* global_;

    // Restored and loaded values are kept at these bounds: a print side of at least 16 pixels
    // (the smallest the plot command takes), a movie interval of 0 (no frames) or more.
    static constexpr int minPrintSide_ = 16;
    static constexpr int minMovieInterval_ = 0;

    // The image formats the image writer supports, lower-cased, in the writer's order.
    static QStringList getAllMovieFileExtensions();
    // The position of the lower-cased ext in that list; -1 when absent.
    static int getIndexFromMovieFileExtension(const QString& ext);
    // The extension at position i; a position outside the list gives the first.
    static QString getMovieFileExtensionFromIndex(int i);

    QSize getPrintImageSize() const { return printImageSize_; }
    int getMovieInterval() const { return movieInterval_; }
    QString getMovieFileExtension() const { return movieFileExtension_; }
    QSize getMovieImageSize() const { return movieImageSize_; }
    QString getMovieFilePrefix() const { return movieFilePrefix_; }
    bool getDXFWarning() const { return dxfWarning_; }

    // The base's record, then "PrintSize", "MovieInterval", "MovieExtension", "MovieSize",
    // "MoviePrefix", "DXFWarning", "MaxLabels". restore also takes the boolean "MovieOn" of
    // older records and ignores its value.
    void save(kelvor::Archive2& archive) const override;
    bool restore(kelvor::Archive2& archive, uint64_t label) override;
    // The base's panels except its "Max Labels", then "Print Size", "DXF Warning", the base's
    // "Max Labels" and "Movie" with "Interval", "Type", "Size" and "Prefix" inside.
    QList<AttributeWidget*> addControls(QWidget* widget, bool includeDefaults) override;
    // The base's keys, then "print size", "movie interval", "movie file extension", "movie
    // image size", "movie file prefix", "dxf warning" and "max labels2" in group; each value
    // loaded is applied as by its setter, the current value when the key is missing.
    void load(QSettings& settings, const QString& group) override;
    void store(QSettings& settings, const QString& group) const override;
    // The same in the application's settings, group "PlotPage".
    virtual void load();
    virtual void store() const;
    // Reads keywords while one stands next; all values are read before any is applied, so a
    // bad value (the parser's error) changes nothing. No keyword at all: the parser's
    // bad-token error.
    virtual bool modify(const kelvor::IParse& par);
    // "printsize (w,h)", "movieinterval n", "movieextension ext", "moviesize (w,h)",
    // "movieprefix "text"", "maxlabels n", and "interval n" (the GUI settings' update
    // interval) when the GUI settings object exists.
    virtual QStringList getCommand() const;

public Q_SLOTS:
    void setPrintImageX(int x);
    void setPrintImageY(int y);
    // Both sides when either differs: both side signals, then one changed().
    void setPrintImage(const QSize& size);
    void setMovieInterval(int steps);
    void setMovieFileExtension(const QString& ext);
    void setMovieFileExtensionIndex(int i)
    {
        setMovieFileExtension(getMovieFileExtensionFromIndex(i));
    }
    // A side below 1 is stored as 0.
    void setMovieImageSizeX(int x);
    void setMovieImageSizeY(int y);
    // Each side as by its own setter, then one further changed() in every case.
    void setMovieImageSize(const QSize& size);
    void setMovieFilePrefix(const QString& prefix);
    void setDXFWarning(bool on);

Q_SIGNALS:
    void printImageXChanged(int x);
    void printImageYChanged(int y);
    void movieIntervalChanged(int steps);
    void movieFileExtensionChanged(const QString& ext);
    void movieFileExtensionIndexChanged(int index);
    void movieImageSizeXChanged(int x);
    void movieImageSizeYChanged(int y);
    void movieFilePrefixChanged(const QString& prefix);
    void dxfWarningChanged(bool on);

private:
    QSize printImageSize_ = QSize(1650, 1238);
    int movieInterval_ = 1000;
    QString movieFileExtension_ = QStringLiteral("png");
    QSize movieImageSize_ = QSize(1024, 768);
    QString movieFilePrefix_ = QStringLiteral("movie_");
    bool dxfWarning_ = true;
};

} // namespace kelvorxd
