// StoreRangeDlg: asks for the name under which a plot item's range is stored as a project
// range. OK is enabled while the typed text holds more than blanks; resultName() is the text
// without control characters and double quotes, trimmed.
#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;

namespace kelvorxd {

class StoreRangeDlg : public QDialog {
    Q_OBJECT
public:
    explicit StoreRangeDlg(QWidget* parent);

    QString resultName() const;

protected:
    QLineEdit* editField_ = nullptr;
    QPushButton* okButton_ = nullptr;

private:
    void updateControls();
};

} // namespace kelvorxd
