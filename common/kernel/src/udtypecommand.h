// UDTypeCommand<List>: what the "data scalar", "data vector" and "data tensor" commands share.
// After "data <keyword>" one sub-command of
//   "-add create,-remove delete,import,export,group,-hide,list,-select,results":
//   create <position> [value ...] [group <name> [slot <s>]] [extra <1..128> <value>] ...
//   delete [range <phrase>]
//   import <file> [group <name> [slot <s>]]       (default extension: the type's)
//   export <file> [binary] [range <phrase>]
//   group <name> [slot <s>] [remove] [range <phrase>]
//   hide ... / select ...                          (hideSelectCommand)
//   list [<column> [arguments]] [range <phrase>]   (also "list <keyword> ...")
//   results active <bool>
// The value words and the columns from 3 on are the type's (UDScalarCommand and its
// siblings). Each works on the list singleton List::global_; without it the lines are not
// this command's. Creating, deleting, importing and grouping mark the model changed.
#pragma once

#include "kernel/src/groupcommand.h"

#include "plugshape/include/hideselect.h"
#include "plugshape/include/range.h"
#include "plugshape/include/rangelist.h"
#include "plugshape/include/udtypelist.h"

#include "module/src/command.h"
#include "module/src/kernelbase.h"
#include "module/src/parse.h"
#include "module/src/terminal.h"

#include "tavi/lang/helpers.h"

#include "base/src/basetostring.h"
#include "base/src/formatcore.h"
#include "shared/src/archive.h"
#include "utility/src/textstream.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <string>

namespace kelvorxd {

// Parses and runs the sub-commands for one user-defined data type and forwards reset, save,
// restore and remap to its list. newProcessCommand matches the type's word, then dispatches on the
// sub-command's position in subCommands. A derived class supplies the word, keyword table and file
// extension, and can extend parsing and listing through the virtual hooks. A listing runs
// parseAdditionalPrint, printHeader and then printAdditional per object; the first leaves the slot
// or extra index in slot_ and index_ for the other two, so that order matters.
template <typename List>
class UDTypeCommand : public Command {
public:
    using T = typename List::object_type;
    using RC = kelvor::IParse::RetCode;

    // The switch in newProcessCommand depends on this order: comma-separated entries count from 1,
    // and an entry of two words such as "-add create" counts once. A new entry in the middle
    // shifts the cases after it.
    static constexpr std::string_view subCommands =
        "-add create,-remove delete,import,export,group,-hide,list,-select,results";

    UDTypeCommand() = default;
    ~UDTypeCommand() override = default;

    // True means the type's word matched, even if the listing then has no rows.
    bool listCommand(Parse& parse) const override
    {
        if (!List::global_ || parse.isKeyword(keywordTable()) != RC::rcOK)
            return false;
        myListCommand(parse);
        return true;
    }
    bool dataCommand(Parse& parse) override { return newProcessCommand(parse) == pcOK; }
    bool resultsActive() const override
    {
        return List::global_ ? List::global_->resultsActive_ : false;
    }
    ResultsList resultsStatus() const override
    {
        // The text mirrors what case 9 of newProcessCommand parses, for example "data scalar
        // results active"; change both together.
        const QString command = QStringLiteral("data %1 results active").arg(getKeyword());
        return {ResultsEntry(IString(command), getName(), resultsActive(), IString())};
    }
    // Drops the group assignments but leaves the objects in the list; emptying it is left to
    // resetModel.
    void preResetModel() override
    {
        if (List* list = List::global_) {
            for (T& t : *list)
                t.clearGroup();
        }
    }
    void resetModel() override
    {
        if (List* list = List::global_)
            list->clear();
    }
    // Model saves always carry the list; results files only while its results switch is on.
    void save(kelvor::Archive2& a) const override
    {
        const List* list = List::global_;
        if (list && (a.target() != kelvor::Archive2::Results || list->resultsActive_))
            list->save(a);
    }
    bool restore(kelvor::Archive2& a, std::uint64_t label) override
    {
        // The base's answer is not used: the result is the list's, or false without a list.
        Command::restore(a, label);
        List* list = List::global_;
        return list ? list->restore(a, label) : false;
    }
    void remap(kelvor::Archive2& a) override
    {
        Command::remap(a);
        if (List* list = List::global_)
            list->remap(a);
    }

    // Answers pcBad only when the list is absent or the type's word does not match; once a
    // sub-command has run, the answer is pcOK even if it found nothing to do.
    ProcessCode newProcessCommand(Parse& parse)
    {
        List* list = List::global_;
        if (!list || parse.isKeyword(keywordTable()) != RC::rcOK)
            return pcBad;
        switch (parse.toKeyword(subCommands)) {
        case 1: add(parse); break;
        case 2: remove(parse); break;
        case 3: importFromFile(parse); break;
        case 4: exportToFile(parse); break;
        case 5: groupCommand(parse); break;
        // Hide and select share one function; the flag true means hide, false means select, and
        // the last text is the command that undoes it.
        case 6:
            hideSelectCommand<List, ThingData>(list, parse, true, QStringLiteral("user-defined"),
                                               QStringLiteral("data %1 hide undo").arg(getKeyword()));
            break;
        case 7: myListCommand(parse); break;
        case 8:
            hideSelectCommand<List, ThingData>(
                list, parse, false, QStringLiteral("user-defined"),
                QStringLiteral("data %1 select undo").arg(getKeyword()));
            break;
        case 9:
            parse.toKeyword("active");
            list->resultsActive_ = parse.toBool(nullptr, false);
            break;
        default: break;
        }
        return pcOK;
    }

    // The type's word after "data" ("scalar"), and its keyword table (the word with its
    // shortest accepted form).
    virtual const char* getKeyword() const = 0;
    virtual std::string_view keywordTable() const = 0;
    // The extension includes one leading character, the dot, which import and export strip with
    // mid(1) before parsing the file name.
    virtual QString getFileExtension() const = 0;
    // The listing's columns, from 1.
    virtual QString printKeywords() const { return QStringLiteral("group,extra,value"); }
    // Reads the arguments of the chosen column. Extra indices are typed from 1 and kept from 0:
    // "extra 5" stores 4, and printHeader adds the 1 back. An override that adds columns should
    // still pass columns 1 and 2 here.
    virtual void parseAdditionalPrint(Parse& parse, std::uint32_t column) const
    {
        if (column == 1)
            slot_ = GroupCommand::parseSlotForRead(parse, true);
        else if (column == 2)
            index_ = parse.toUInt(nullptr, 1, kelvor::IThing::maxExtraIndex_) - 1;
    }
    virtual void printHeader(std::uint32_t column, QString* line1, QString* line2) const
    {
        if (column == 1) {
            *line1 += QStringLiteral("Group Slot %1").arg(GroupCommand::slotName(slot_));
            *line2 += QStringLiteral("-------------------- ");
        } else if (column == 2) {
            *line1 += QStringLiteral("Extra %1").arg(index_ + 1);
            *line2 += QStringLiteral("-------------------- ");
        }
    }
    virtual void printAdditional(kelvor::TextStream& out, std::uint32_t column, const T* t) const
    {
        if (column == 1) {
            out << QString(t->getGroupName(slot_));
        } else if (column == 2) {
            // An object without a value at this index prints nothing. The cast relies on extras
            // being tavi::Parameter objects, which is what add stores.
            if (const tavi::IParameter* extra = t->getExtra(index_))
                out << QString(static_cast<const tavi::Parameter*>(extra)->list());
        }
    }
    // The type's value words at the position; true when one was read.
    virtual bool parseValue(Parse&, T*) const { return false; }

    // The operation is read before the range, so the range must come last on the line. Without a
    // range it applies to every object. The model is marked changed only when the operation
    // counted something, but the report is given either way.
    virtual void groupCommand(Parse& parse)
    {
        GroupCommand::Operation op;
        op.parse(parse, true);
        Range range;
        const bool ranged = RangeList::findAndParse(&range, parse, nullptr, false);
        List* list = List::global_;
        if (!list)
            return;
        for (T& t : *list) {
            if (!ranged || range.isIn(&t))
                op.apply(&t);
        }
        if (op.count_)
            modelChanged();
        op.info(parse, QString(list->getName()), QString());
    }

    virtual void myListCommand(Parse& parse) const
    {
        // Reset first, so a listing does not inherit the slot or extra index of the one before.
        slot_ = kelvor::ISlotID();
        index_ = 0;
        const QStringList columns = printKeywords().split(QLatin1Char(','));
        // Column 3 is "value" in the default table, so a plain "list" shows the values.
        std::uint32_t column = 3;
        std::uint32_t index = 0;
        // The string_view does not own its bytes; this named array keeps them alive while the
        // keyword is matched.
        const QByteArray table = printKeywords().toUtf8();
        if (parse.isKeyword(std::string_view(table.constData(), size_t(table.size())), &index) ==
            RC::rcOK)
            column = index;
        parseAdditionalPrint(parse, column);
        Range range;
        const bool ranged = readRange(parse, range);
        const List* list = List::global_;
        // Columns count from 1 and the string list from 0: column 3 takes columns[2], giving a
        // title such as "scalar value". A column outside the table leaves that part empty.
        const QString title = QStringLiteral("%1 %2").arg(
            getKeyword(), column >= 1 && column <= std::uint32_t(columns.size())
                              ? columns[int(column - 1)]
                              : QString());
        kelvor::Pagination page(parse, title);
#if KELVOR_DIM == 3
        QString line1 = QStringLiteral("     ID                Location                  ");
        QString line2 = QStringLiteral(" ------ ---------------------------------------- ");
        constexpr int locationWidth = 40;
#else
        QString line1 = QStringLiteral("     ID           Location          ");
        QString line2 = QStringLiteral(" ------ --------------------------- ");
        constexpr int locationWidth = 27;
#endif
        printHeader(column, &line1, &line2);
        {
            // The header object lives only while the two title lines are written, so the rows
            // below are not part of it.
            kelvor::Header header(parse);
            parse << line1 << "\n" << line2 << "\n";
        }
        if (!list)
            return;
        for (const T& t : *list) {
            if (ranged && !range.isIn(&t))
                continue;
            // The widths must match the titles: 7 for the ID, a blank, the location and a blank.
            // In 3D that is 7 + 1 + 40 + 1 = 49 characters, the length of both title lines.
            parse << clipLen(fmt::vformat(buildFormat(7, 0, -1, ' '),
                                          fmt::make_format_args(t.getID())),
                             7)
                  << " " << base::ts(t.position(), locationWidth, 'e', 4) << " ";
            printAdditional(parse, column, &t);
            parse << "\n";
        }
    }

protected:
    static void modelChanged()
    {
        if (KernelBase* kernel = KernelBase::global_)
            kernel->setModelChanged();
    }
    // An optional "range <phrase>" (or "filter <phrase>"); false when there is none (then
    // every object is meant, hidden ones too).
    static bool readRange(Parse& parse, Range& range)
    {
        // On false the range stays as constructed, so callers must test the returned flag and not
        // ask the range itself.
        if (parse.isKeyword("-filter range") != RC::rcOK)
            return false;
        RangeList::parse(&range, parse, nullptr, true);
        return true;
    }
    static std::string number(double v, int width, int precision)
    {
        return base::ts(v, width, 'e', precision);
    }

    void add(Parse& parse)
    {
        // The position is parsed before anything is created, so an error here adds no object.
        const DVect position = parse.toDVect();
        auto made = std::make_unique<T>();
        made->position(position);
        // release hands the object to the list; from here on it is reached through the pointer
        // push_back returns.
        T* t = List::global_->push_back(made.release(), 0);
        modelChanged();
        // The object stays with what was set when a later word fails.
        for (;;) {
            // Value words, group and extra may come in any order and repeat: after each group or
            // extra the value words are tried again. The first word neither accepts ends the loop.
            while (parseValue(parse, t)) {
            }
            std::uint32_t word = 0;
            if (parse.isKeyword("group,extra", &word) != RC::rcOK)
                break;
            if (word == 1) {
                t->addGroup(GroupCommand::parseForWrite(parse));
            } else {
                // Index and value are read in separate statements because the order in which call
                // arguments are evaluated is not fixed. The typed index counts from 1, so "extra
                // 1" fills index 0.
                const std::uint32_t index = parse.toUInt(nullptr, 1, kelvor::IThing::maxExtraIndex_);
                const tavi::Parameter value = tavi::toParameter(parse);
                t->setExtra(index - 1, value);
            }
        }
    }
    virtual void remove(Parse& parse)
    {
        Range range;
        const bool ranged = readRange(parse, range);
        List* list = List::global_;
        std::uint64_t count = 0;
        for (T* t = list->getFirst(); t;) {
            // The successor is fetched before erase, since t's link must not be used once t has
            // left the list.
            T* next = t->getNext();
            if (!ranged || range.isIn(t)) {
                list->erase(t);
                ++count;
            }
            t = next;
        }
        // Nothing removed gives a warning and leaves the model unmarked.
        if (count == 0) {
            parse.warning(5, "No objects in range.");
            return;
        }
        modelChanged();
        parse.information("%1 objects removed.", count);
    }
    virtual void importFromFile(Parse& parse)
    {
        const QByteArray ext = getFileExtension().mid(1).toUtf8();
        const QString file =
            parse.toFilename(std::string_view(ext.constData(), size_t(ext.size())), true);
        kelvor::IGroupID group;
        if (parse.isKeyword("group") == RC::rcOK)
            group = GroupCommand::parseForWrite(parse);
        // Leftover words raise an error before the file is read, so a mistyped option imports
        // nothing.
        if (parse.isToken())
            parse.checkError(RC::rcExtra);
        const std::uint64_t n = List::global_->importObjects(file, group);
        // An import that brings in no objects does not mark the model changed.
        if (n)
            modelChanged();
    }
    virtual void exportToFile(Parse& parse)
    {
        const QByteArray ext = getFileExtension().mid(1).toUtf8();
        const QString file = parse.toFilename(std::string_view(ext.constData(), size_t(ext.size())));
        // "binary" is looked for before the range, so it must precede it on the line. Without a
        // range a null pointer is passed, and the model is not marked changed.
        const bool binary = parse.isKeyword("binary") == RC::rcOK;
        Range range;
        const bool ranged = readRange(parse, range);
        List::global_->exportToFile(file, binary, ranged ? &range : nullptr, QString());
    }

    // Scratch state of the last listing: the group slot and extra index shown.
    mutable kelvor::ISlotID slot_;
    mutable std::uint32_t index_ = 0;
};

} // namespace kelvorxd
