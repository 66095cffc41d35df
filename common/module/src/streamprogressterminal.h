// module::StreamProgressTerminal: a stream wrapper that shows the progress of a long read or
// write of a file on the terminal, as the share of the expected total that has passed.
#pragma once

#include "module/src/progress.h"

#include "utility/src/streamcount.h"

#include <QtCore/QString>

#include <cstdint>
#include <string>

namespace module {

class StreamProgressTerminal : public utility::StreamProgress {
public:
    // `message` (UTF-8) titles the display, which opens when echo is on.
    StreamProgressTerminal(shared::Stream* target, uint64_t total, kelvorxd::Terminal& term,
                           const std::string& message, bool pollAtEnd = false)
        : utility::StreamProgress(target, total),
          prog_(term, QString::fromStdString(message), true, pollAtEnd)
    {
    }
    // The display closes (101) before the stream goes.
    ~StreamProgressTerminal() override = default;

    void progress(int per) override { prog_.setProgress(per); }
    // The final interrupt check of a report made with pollAtEnd (see Progress::finish).
    void finish() { prog_.finish(); }

private:
    kelvorxd::Progress prog_;
};

} // namespace module
