// libFuzzer target: restores arbitrary bytes as an archive, the way a save file is read (a
// header, then objects that read values of every kind, containers and nested blocks, and
// skip what they do not know). Any outcome but success or an Exception is a fault; the
// target is built with AddressSanitizer and UndefinedBehaviorSanitizer.
#include "shared/tests/archive_testutil.h"

#include "shared/src/savefileheader.h"

#include <QtCore/QMap>
#include <QtCore/QSet>

#include <map>

namespace {

using namespace kelvor;
using namespace kelvor::test;

struct CaseInsensitive {
    bool operator()(const QString& a, const QString& b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};

// Reads containers and tuples besides a Node, and itself nested under "Self".
struct Mixed {
    std::map<QString, std::map<unsigned long long, std::vector<double>>, CaseInsensitive> names;
    QMap<double, QString> reals;
    QSet<QString> set;
    double tensor[6] = {};
    uint64_t counts[3] = {};
    Node node;
    std::unique_ptr<Mixed> self;

    bool restore(Archive2& a, uint64_t label)
    {
        switch (label) {
        case Label("Names").encode_:
            return a.restore(names);
        case Label("Reals").encode_:
            return a.restore(reals);
        case Label("Set").encode_:
            return a.restore(set);
        case Label("Tensor").encode_:
            a.restoreTuple(Archive2::Type::SymTensor, tensor, 6);
            return true;
        case Label("Counts").encode_:
            a.restoreTuple(Archive2::Type::UVect3, counts, 3);
            return true;
        case Label("Node").encode_:
            return a.restoreObj(node);
        case Label("Self").encode_:
            self = std::make_unique<Mixed>();
            return a.restoreObj(*self);
        default:
            return false;
        }
    }
    void remap(Archive2& a)
    {
        if (self)
            a.remapObj(*self);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    shared::StreamBuffer buffer(std::string(reinterpret_cast<const char*>(data), size));
    try {
        Archive2 a(buffer, State::Restore, Archive2::Text, Archive2::Save);
        a.init();
        GenericSaveFileHeader header("", "", 0, 0, false);
        Mixed mixed;
        for (int item = 0; item < 16; ++item) {
            switch (a.restoreLabel()) {
            case Label("Header").encode_:
                a.restoreObj(header);
                break;
            case Label("Root").encode_:
                a.restoreObj(mixed.node);
                break;
            case Label("Mixed").encode_:
                a.restoreObj(mixed);
                break;
            default:
                a.skipValue();
            }
        }
        a.cleanup();
        a.setState(State::Remap);
        a.setTarget(nullptr);
        a.init();
        a.remapObj(mixed);
        a.cleanup();
        // What was read must save again.
        saveToBytes(layouts[size % 3], [&](Archive2& s) { s.saveObj("Root", mixed.node); });
    } catch (const Exception&) {
    }
    return 0;
}
