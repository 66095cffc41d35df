// The attributes that items and display items hold besides the line (attline.h): text, mark,
// scale, exponent, extra index, group slot, map, series, axis and polygons. Each reads its
// words after the prefix word its owner passes (modify, true when it read one; a bad value
// changes nothing), writes every setting back (getCommandSwitches, so that modify of the
// joined list recreates it), saves and restores itself as a nested archive object, stores and
// loads itself in settings under a key, emits changed() on every change and only then, and is
// copied by assignment (values only, no connections). The words are in docs/design.md.
#pragma once

#include "viewframe/src/attline.h"

#include "base/src/vect.h"
#include "utility/interface/igroupid.h"

#include <QtGui/QFont>

// The members every attribute has; Values is its value type, commit(v) takes a new value.
#define KELVOR_ATTRIBUTE_MEMBERS(Class)                                                            \
public:                                                                                            \
    Class& operator=(const Class& other);                                                          \
    bool modify(const kelvor::IParse& parse);                                                      \
    QStringList getCommandSwitches() const;                                                        \
    void save(kelvor::Archive2& archive) const;                                                    \
    bool restore(kelvor::Archive2& archive, uint64_t label);                                       \
    void store(const QString& key, QSettings& settings) const;                                     \
    void load(const QString& key, QSettings& settings);                                            \
    /* The attribute's panels, the first titled title with the explanation as its help. */        \
    QList<AttributeWidget*> addControls(QWidget* parent, const QString& title,                     \
                                        const QString& explanation = QString());                   \
                                                                                                   \
private:                                                                                           \
    void commit(const Values& v);                                                                  \
    Values v_;                                                                                     \
    Values pending_;

namespace kelvorxd {

class AttributeWidget;

class AttText : public Entity {
    Q_OBJECT
public:
    enum Style { NormalStyle = 0, BoldStyle = 1, ItalicStyle = 2, BoldItalicStyle = 3 };
    static constexpr int maxSize_ = 1000;
    struct Values {
        QString text_;
        bool on_ = true;
        int size_ = 12;
        QString family_ = QStringLiteral("Arial");
        int style_ = NormalStyle;
        QColor colour_ = QColor(Qt::black);
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Text", s.text_);
            f("On", s.on_);
            f("Size", s.size_);
            f("Family", s.family_);
            f("Style", s.style_);
            f("Color", s.colour_);
        }
        static void limit(Values& v);
    };

    explicit AttText(QObject* parent = nullptr);
    ~AttText() override;

    // The parts in use: only their words are read and written. In use at first: colour, family,
    // size and style.
    void setUsesText(bool uses, const QString& text = QString());
    void setUsesBool(bool uses) { usesBool_ = uses; }
    void setUsesColor(bool uses) { usesColor_ = uses; }
    void setUsesFamily(bool uses) { usesFamily_ = uses; }
    void setUsesSize(bool uses) { usesSize_ = uses; }
    void setUsesStyle(bool uses) { usesStyle_ = uses; }
    bool getUsesText() const { return usesText_; }
    bool getUsesBool() const { return usesBool_; }

    QString getText() const { return v_.text_; }
    bool getBool() const { return v_.on_; }
    int getSize() const { return v_.size_; }
    QString getFamily() const { return v_.family_; }
    Style getStyle() const { return Style(v_.style_); }
    QColor getColor() const { return v_.colour_; }
    // The font: pixel size size * refWidth / 1000 (at least 1); with refWidth 0 or less, the
    // size in points.
    QFont getFont(int refWidth) const;

public Q_SLOTS:
    void setText(const QString& text);
    void setBool(bool on);
    // Clamped to 1 to maxSize_.
    void setSize(int size);
    void setFamily(const QString& family);
    void setStyle(kelvorxd::AttText::Style style);
    void setColor(const QColor& colour);

Q_SIGNALS:
    void textChanged(const QString& text);
    void boolChanged(bool on);

private:
    bool usesText_ = false;
    bool usesBool_ = false;
    bool usesColor_ = true;
    bool usesFamily_ = true;
    bool usesSize_ = true;
    bool usesStyle_ = true;
    KELVOR_ATTRIBUTE_MEMBERS(AttText)
};

class AttMark : public Entity {
    Q_OBJECT
public:
    enum Type { NoMark = 0, PointMark, CircleMark, SquareMark, TriangleMark, DiamondMark, CrossMark, PlusMark };
    static constexpr int maxSize_ = 100;
    struct Values {
        int type_ = NoMark;
        int size_ = 5;
        bool fill_ = true;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Type", s.type_);
            f("Size", s.size_);
            f("Fill", s.fill_);
        }
        static void limit(Values& v);
    };
    explicit AttMark(QObject* parent = nullptr);
    ~AttMark() override;
    int getType() const { return v_.type_; }
    int getSize() const { return v_.size_; }
    bool getFill() const { return v_.fill_; }
    // Clamped to the types.
    void setType(int type);
    void setSize(int size);
    void setFill(bool fill);
    KELVOR_ATTRIBUTE_MEMBERS(AttMark)
};

class AttScale : public Entity {
    Q_OBJECT
public:
    struct Values {
        bool auto_ = true;
        double scale_ = 1.0;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Auto", s.auto_);
            f("Scale", s.scale_);
        }
        static void limit(Values& v);
    };
    explicit AttScale(QObject* parent = nullptr);
    ~AttScale() override;
    bool getScaleAuto() const { return v_.auto_; }
    double getScale() const { return v_.scale_; }
    void setScaleAuto(bool on);
    // A scale of 0 or less, or not a number, is left out.
    void setScale(double scale);
    KELVOR_ATTRIBUTE_MEMBERS(AttScale)
};

class AttExponent : public Entity {
    Q_OBJECT
public:
    static constexpr int maxExponent_ = 300;
    struct Values {
        bool auto_ = true;
        int exponent_ = 0;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Auto", s.auto_);
            f("Exponent", s.exponent_);
        }
        static void limit(Values& v);
    };
    explicit AttExponent(QObject* parent = nullptr);
    ~AttExponent() override;
    bool getAutoExponent() const { return v_.auto_; }
    void setAutoExponent(bool on);
    // The fixed exponent, clamped to -300 to 300.
    void setExponent(int exponent);
    // The automatic exponent of values from min to max: that of the larger magnitude, in steps
    // of three (0 for magnitudes from 1e-3 to 1e3 and for none at all).
    int computeExponent(double min, double max);
    // The automatic or the fixed exponent.
    int getExponent() const { return v_.auto_ ? computed_ : v_.exponent_; }
    int getFixedExponent() const { return v_.exponent_; }
    // 10 to the minus exponent: what values are multiplied with for display.
    double getScaleFactor() const;

private:
    int computed_ = 0; // found by computeExponent: a result, not a setting
    KELVOR_ATTRIBUTE_MEMBERS(AttExponent)
};

class AttExtraIndex : public Entity {
    Q_OBJECT
public:
    struct Values {
        int index_ = 0;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Index", s.index_);
        }
        static void limit(Values& v);
    };
    explicit AttExtraIndex(QObject* parent = nullptr);
    ~AttExtraIndex() override;
    // From 0.
    int getIndex() const { return v_.index_; }
    // From 1, as the user writes it.
    int getUserIndex() const { return v_.index_ + 1; }
    void setIndex(int index);
    void setUserIndex(int index) { setIndex(index - 1); }
    KELVOR_ATTRIBUTE_MEMBERS(AttExtraIndex)
};

class AttGroupSlot : public Entity {
    Q_OBJECT
public:
    struct Values {
        QString slot_ = QStringLiteral("any");
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Slot", s.slot_);
        }
        static void limit(Values& v);
    };
    explicit AttGroupSlot(QObject* parent = nullptr);
    ~AttGroupSlot() override;
    QString getSlotName() const { return v_.slot_; }
    // "any" (in any case) names every slot.
    bool getAny() const;
    // An empty name is "any".
    void setSlotName(const QString& name);
    // The slot the owner resolved the name to.
    const kelvor::ISlotID& getSlotID() const { return slotID_; }
    void setSlotID(const kelvor::ISlotID& id) { slotID_ = id; }

private:
    kelvor::ISlotID slotID_;
    KELVOR_ATTRIBUTE_MEMBERS(AttGroupSlot)
};

class AttMap : public Entity {
    Q_OBJECT
public:
    struct Values {
        bool on_ = false;
        DVect scale_ = DVect(1.0);
        DVect translate_ = DVect(0.0);
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("On", s.on_);
            f("Scale", s.scale_);
            f("Translate", s.translate_);
        }
    };
    explicit AttMap(QObject* parent = nullptr);
    ~AttMap() override;
    bool getBool() const { return v_.on_; }
    DVect getScale() const { return v_.scale_; }
    DVect getTranslate() const { return v_.translate_; }
    void setBool(bool on);
    void setScale(const DVect& scale);
    void setTranslate(const DVect& translate);
    // With the map on, the position scaled per component and then translated; else unchanged.
    DVect transform(const DVect& pos) const;
    KELVOR_ATTRIBUTE_MEMBERS(AttMap)
};

// A chart series: name, visibility, its line (colour, width, style) and its mark.
class AttSeries : public Entity {
    Q_OBJECT
public:
    struct Values {
        QString name_;
        bool on_ = true;
        AttLine::Values line_;
        AttMark::Values mark_;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Name", s.name_);
            f("On", s.on_);
            f("Color", s.line_.colour_);
            f("Width", s.line_.width_);
            f("Stipple", s.line_.stipple_);
            f("MarkType", s.mark_.type_);
            f("MarkSize", s.mark_.size_);
            f("MarkFill", s.mark_.fill_);
        }
        static void limit(Values& v);
    };
    explicit AttSeries(QObject* parent = nullptr);
    ~AttSeries() override;
    QString getName() const { return v_.name_; }
    bool getBool() const { return v_.on_; }
    QColor getColor() const { return v_.line_.colour_; }
    int getWidth() const { return int(v_.line_.width_); }
    AttLine::Style getStyle() const;
    const AttMark::Values& getMark() const { return v_.mark_; }
    void setName(const QString& name);
    void setBool(bool on);
    void setColor(const QColor& colour);
    void setWidth(int width);
    void setStyle(AttLine::Style style);
    void setMarkType(int type);
    // The series' line as a line attribute (for drawing).
    void lineTo(AttLine& line) const;
    KELVOR_ATTRIBUTE_MEMBERS(AttSeries)
};

// A chart axis: label, automatic or fixed range, logarithmic flag, tick count, exponent.
class AttAxis : public Entity {
    Q_OBJECT
public:
    static constexpr int maxTicks_ = 100;
    struct Values {
        QString label_;
        bool auto_ = true;
        double minimum_ = 0.0;
        double maximum_ = 1.0;
        bool log_ = false;
        int ticks_ = 5;
        AttExponent::Values exponent_;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Label", s.label_);
            f("Auto", s.auto_);
            f("Minimum", s.minimum_);
            f("Maximum", s.maximum_);
            f("Log", s.log_);
            f("Ticks", s.ticks_);
            f("ExponentAuto", s.exponent_.auto_);
            f("Exponent", s.exponent_.exponent_);
        }
        static void limit(Values& v);
    };
    explicit AttAxis(QObject* parent = nullptr);
    ~AttAxis() override;
    QString getLabel() const { return v_.label_; }
    bool getAuto() const { return v_.auto_; }
    double getMinimum() const { return v_.minimum_; }
    double getMaximum() const { return v_.maximum_; }
    bool getLog() const { return v_.log_; }
    int getTicks() const { return v_.ticks_; }
    bool getAutoExponent() const { return v_.exponent_.auto_; }
    int getFixedExponent() const { return v_.exponent_.exponent_; }
    void setLabel(const QString& label);
    void setAuto(bool on);
    void setRange(double minimum, double maximum);
    void setLog(bool on);
    // Clamped to 1 to maxTicks_.
    void setTicks(int ticks);
    void setAutoExponent(bool on);
    void setExponent(int exponent);
    KELVOR_ATTRIBUTE_MEMBERS(AttAxis)
};

class AttPolygons : public Entity {
    Q_OBJECT
public:
    struct Values {
        bool fill_ = true;
        bool outline_ = false;
        bool cull_ = false;
        int transparency_ = 70;
        bool operator==(const Values&) const = default;
        template <class S, class F>
        static void visit(S& s, F&& f)
        {
            f("Fill", s.fill_);
            f("Outline", s.outline_);
            f("Cull", s.cull_);
            f("WireframeTransparency", s.transparency_);
        }
        static void limit(Values& v);
    };
    explicit AttPolygons(QObject* parent = nullptr);
    ~AttPolygons() override;
    bool getFill() const { return v_.fill_; }
    bool getOutline() const { return v_.outline_; }
    bool getCull() const { return v_.cull_; }
    // The transparency of the wireframe, in percent.
    int getWireframeTransparency() const { return v_.transparency_; }
    void setFill(bool on);
    void setOutline(bool on);
    void setCull(bool on);
    // Clamped to 0 to 100.
    void setWireframeTransparency(int percent);
    KELVOR_ATTRIBUTE_MEMBERS(AttPolygons)
};

} // namespace kelvorxd
