// KelvorTextStream: the text stream of the program's exports; a QTextStream that adds nothing,
// so that writers name the program's stream type.
#pragma once

#include <QtCore/QTextStream>

namespace kelvor {

class KelvorTextStream : public QTextStream {
public:
    using QTextStream::QTextStream;
};

} // namespace kelvor
