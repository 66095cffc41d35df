// Error places of the tavi language.
#include "tavi/lang/diag.h"

#include "base/src/baseexception.h"
#include "base/src/build.h"

namespace tavi::diag {

// Builds the tail of error texts: the kind of code is named first, then wrapped with line and
// source, and compileError throws the message with that tail.
std::string where(const SourceInfo& info)
{
    if (!info.function_.empty())
        return build("function {}", info.function_);
    return build("inline code at column {}", info.column_);
}

std::string place(const SourceInfo& info, std::int32_t line)
{
    // The leading newline lets the result be appended directly to a message.
    return build("\n    In {} at line {} of source {}.", where(info), line, info.source_);
}

std::string calledFrom(const SourceInfo& info, std::int32_t line)
{
    return build("\n    Called from {} at line {} of source {}.", where(info), line, info.source_);
}

void compileError(const SourceInfo& info, std::int32_t line, const std::string& message)
{
    throw Exception(message + place(info, line));
}

} // namespace tavi::diag
