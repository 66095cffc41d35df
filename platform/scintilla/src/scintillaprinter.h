// QScintilla's printer (QsciPrinter), which prints a Scintilla widget's text with its styles
// and margins; its header is written with the Qt keywords the program builds without.
#pragma once

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciprinter.h>
#undef signals
#undef slots
