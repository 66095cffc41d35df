// Test helper: the signals an object emits, in the order they come, as texts such as
// "printImageXChanged(20)" or "changed()", so a test compares a whole sequence at once.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

namespace guitest {

class SignalLog {
public:
    template <class O, class... A> void follow(O* object, void (O::*signal)(A...), const char* name)
    {
        QObject::connect(object, signal, object,
                         [this, name](A... args) { log_ << entry(name, {text(args)...}); });
    }
    QStringList take()
    {
        QStringList out;
        out.swap(log_);
        return out;
    }

private:
    static QString text(int v) { return QString::number(v); }
    static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString text(const QString& v) { return v; }
    static QString text(const QColor& v) { return v.name(QColor::HexArgb); }
    static QString entry(const char* name, const QStringList& args)
    {
        return QString::fromLatin1(name) + QLatin1Char('(') + args.join(QLatin1Char(',')) +
               QLatin1Char(')');
    }
    QStringList log_;
};

} // namespace guitest
