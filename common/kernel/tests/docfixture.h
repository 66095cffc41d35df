// A documentation database over a terminal that records what it is sent, and helpers to read
// string lists into it and look at the warnings, information lines and listings.
#pragma once

#include "kernel/src/docmanager.h"
#include "module/src/terminal.h"
#include "module/tests/recordingoutput.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{\"" << list.join("\", \"").toStdString() << "\"}";
}

namespace doctest {

using kelvor::test::RecordingOutput;
using kelvorxd::DocManager;

class DocFixture : public ::testing::Test {
protected:
    DocFixture()
        : term_(&out_, &out_.textOutput, nullptr), docs_(std::make_unique<DocManager>(&term_))
    {
    }

    // Reads the lines as the string list `name` (full checking unless told).
    void read(const QStringList& lines, const QString& name = QStringLiteral("src"),
              bool test = true)
    {
        docs_->addCommandDocStringList(name, lines, test);
    }

    // The warnings sent, each checked to be a reader warning (level 8, line 1, "CommandDoc").
    QStringList warnings() const
    {
        QStringList out;
        for (const auto& e : out_.of(RecordingOutput::Warning)) {
            EXPECT_EQ(e.level, 8u) << e.text.toStdString();
            EXPECT_EQ(e.line, 1) << e.text.toStdString();
            EXPECT_EQ(e.source, QStringLiteral("CommandDoc")) << e.text.toStdString();
            out << e.text;
        }
        return out;
    }
    QStringList texts(RecordingOutput::Kind kind) const
    {
        QStringList out;
        for (const auto& e : out_.of(kind))
            out << e.text;
        return out;
    }
    // The stored names of the commands, in list order.
    QStringList commands() const
    {
        QStringList out;
        for (const kelvorxd::DocDef* d : docs_->getCommandList())
            out << d->name();
        return out;
    }
    // The markup-like text of the phrase of the head definition of command `i`.
    QString commandInfo(int i) const
    {
        return docs_->getCommandList().at(i)->getPhrase()->getInfo();
    }
    QString listing() const { return out_.textOutput.text; }

    RecordingOutput out_;
    kelvorxd::Terminal term_;
    std::unique_ptr<DocManager> docs_;
};

} // namespace doctest
