// GuiRange: the program's range of a plot item or a filter (a named list of range elements).
// Here it holds no elements yet.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace kelvorxd {

class GuiRange : public QObject {
    Q_OBJECT
public:
    explicit GuiRange(QObject* parent = nullptr);
    ~GuiRange() override;

    int getNumberOfElements() const { return 0; }
    QString getName() const { return name_; }
    void setName(const QString& name) { name_ = name; }

Q_SIGNALS:
    void elementListChanged(int count);
    void activeChanged(bool active);

private:
    QString name_;
};

} // namespace kelvorxd
