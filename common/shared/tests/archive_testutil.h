// Helpers of the archive tests: saving into and restoring from memory in every mode, a stream
// that fails on demand, and a tree of objects that uses most kinds of item.
#pragma once

#include "shared/src/stream.h"

#include "shared/src/archive.h"
#include "shared/src/archivetraits.h"

#include <QtCore/QSize>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kelvor::test {

using State = Archive2::State;

// One way of writing an archive body.
struct Layout {
    // Shown through SCOPED_TRACE by the tests that loop over the layouts, so a failed check tells
    // which one it was in.
    const char* name;
    Archive2::Mode mode;
    Archive2::FileFormat format;
};
// The order matters: tests also pick entries by index, such as layouts[1] for packed bytes they
// search and patch, and layouts[0] for bytes they cut to a computed length. Add new layouts at the
// end.
inline const Layout layouts[] = {
    {"Binary", Archive2::Binary, Archive2::Original},
    {"BytePack", Archive2::Binary, Archive2::BytePack},
    {"Text", Archive2::Text, Archive2::Original},
};

// The body writes only the items; opening and closing the archive are done here around it.
inline std::string saveToBytes(const Layout& layout, const std::function<void(Archive2&)>& body)
{
    shared::StreamBuffer buffer;
    Archive2 a(buffer, State::Save, layout.mode, Archive2::Save);
    a.setSaveFormat(layout.format);
    a.init();
    body(a);
    // Has to come before the bytes are taken: the return value is built while the archive is still
    // alive, so nothing its destructor might write would be in it.
    a.cleanup();
    return buffer.data();
}

inline void restoreFromBytes(const std::string& bytes, const std::function<void(Archive2&)>& body)
{
    shared::StreamBuffer buffer(bytes);
    // Text is passed whatever layout the bytes were saved in. The tests restore all three layouts
    // through here, so the mode given does not have to match the bytes.
    Archive2 a(buffer, State::Restore, Archive2::Text, Archive2::Save);
    a.init();
    // An exception from the body passes to the caller and skips cleanup(). What the body had
    // already restored stays in the caller's variables, which the test of a cut-off list relies
    // on.
    body(a);
    a.cleanup();
}

// A stream over bytes in memory that hands out at most chunk bytes per read and can be told to
// fail its n-th read or write (counting from 1), once or from then on.
class FaultyStream : public shared::Stream {
public:
    explicit FaultyStream(std::string bytes = {}, size_t chunk = 64)
        : Stream(Both), data_(std::move(bytes)), chunk_(chunk)
    {
    }
    // The count runs from construction and is not reset here, so n includes the calls made before
    // this one. With n = 0 nothing fails.
    void failAt(int n, bool persistent)
    {
        failAt_ = n;
        persistent_ = persistent;
    }
    bool fired() const { return fired_; }
    const std::string& data() const { return data_; }

    uint64_t read(char* buffer, uint64_t size, uint64_t = 0) override
    {
        // A failing read sets no error and leaves pos_ alone, so from the return value it looks
        // like the end of the data.
        if (failNow())
            return 0;
        // With 10 bytes and a chunk of 4, large reads return 4, 4, 2 and then 0. The subtraction
        // cannot wrap, because setPos() refuses positions past the end and a read advances by no
        // more than what is left.
        const uint64_t n = std::min<uint64_t>({size, chunk_, data_.size() - pos_});
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    uint64_t write(const char* data, uint64_t size) override
    {
        if (failNow()) {
            setError("disk full");
            // Reports a partial write although nothing was appended, so data() holds only the
            // writes that succeeded.
            return size / 2;
        }
        data_.append(data, size);
        return size;
    }
    uint64_t getPos() const override { return pos_; }
    bool setPos(uint64_t pos) override
    {
        // A position equal to the size is accepted; the next read there returns 0.
        if (pos > data_.size())
            return false;
        pos_ = pos;
        return true;
    }

private:
    bool failNow()
    {
        // Reads and writes share one count, raised before the comparison, so the first call is
        // number 1.
        ++calls_;
        // With failAt_ = 3, call 3 fails, and calls 4, 5 and so on fail too if persistent_ is set.
        // The test for failAt_ > 0 keeps a persistent stream with no failure set from failing on
        // every call.
        if (calls_ == failAt_ || (persistent_ && failAt_ > 0 && calls_ > failAt_)) {
            fired_ = true;
            return true;
        }
        return false;
    }

    std::string data_;
    size_t chunk_;
    uint64_t pos_ = 0;
    int calls_ = 0;
    int failAt_ = 0;
    bool persistent_ = false;
    bool fired_ = false;
};

// A tree of objects holding values of most kinds, children as an array of objects.
struct Node {
    bool flag = false;
    char letter = 0;
    unsigned char byte = 0;
    short small = 0;
    int32_t id = 0;
    uint32_t count = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    float ratio = 0;
    double weight = 0;
    QString name;
    std::string bytes;
    QSize size;
    DVect3 position;
    SymTensor stress;
    Orientation3 orientation;
    std::vector<double> values;
    QStringList words;
    std::vector<std::unique_ptr<Node>> children;

    // Each label here needs its case in restore(), and a new field also belongs in operator==, or
    // a lost value would go unnoticed.
    void save(Archive2& a) const
    {
        a.save("Flag", flag);
        a.save("Letter", letter);
        a.save("Byte", byte);
        a.save("Small", small);
        a.save("Id", id);
        a.save("Count", count);
        a.save("Big", big);
        a.save("Huge", huge);
        a.save("Ratio", ratio);
        a.save("Weight", weight);
        a.save("Name", name);
        a.save("Bytes", bytes);
        a.save("Size", size);
        a.save("Position", position);
        a.save("Stress", stress);
        a.save("Orientation", orientation);
        a.save("Values", values);
        a.save("Words", words);
        a.saveLabel("Children");
        a.addDivider();
        {
            // The number of items is announced before they are written, so the loop must write
            // exactly that many. The inner block destroys the ArraySave, ending the array, before
            // addCount() runs.
            Archive2::ArraySave array(a, children.size(), Archive2::Type::Object, Archive2::Auto);
            for (const auto& c : children)
                a.saveObj(Label(), *c);
        }
        a.addCount();
    }
    // Takes one label at a time, so fields may come in any order, and a field whose label is
    // absent keeps the value it had.
    bool restore(Archive2& a, uint64_t label)
    {
        switch (label) {
        // Case labels must be compile-time constants and distinct, so two names that encode to the
        // same number would not compile.
        case Label("Flag").encode_:
            return a.restore(flag);
        case Label("Letter").encode_:
            return a.restore(letter);
        case Label("Byte").encode_:
            return a.restore(byte);
        case Label("Small").encode_:
            return a.restore(small);
        case Label("Id").encode_:
            return a.restore(id);
        case Label("Count").encode_:
            return a.restore(count);
        case Label("Big").encode_:
            return a.restore(big);
        case Label("Huge").encode_:
            return a.restore(huge);
        case Label("Ratio").encode_:
            return a.restore(ratio);
        case Label("Weight").encode_:
            return a.restore(weight);
        case Label("Name").encode_:
            return a.restore(name);
        case Label("Bytes").encode_:
            return a.restore(bytes);
        case Label("Size").encode_:
            return a.restore(size);
        case Label("Position").encode_:
            return a.restore(position);
        case Label("Stress").encode_:
            return a.restore(stress);
        case Label("Orientation").encode_:
            return a.restore(orientation);
        case Label("Values").encode_:
            return a.restore(values);
        case Label("Words").encode_:
            return a.restore(words);
        case Label("Children").encode_:
            // Without this, restoring into a node that already has children would add to them
            // instead of replacing them.
            children.clear();
            a.startArrayRestore();
            while (a.checkArray()) {
                // The child is in the vector before it is restored, so if restoring throws, a
                // partly filled last child remains.
                children.push_back(std::make_unique<Node>());
                a.restoreObj(*children.back());
            }
            return true;
        default:
            return false;
        }
    }

    // Equal, with doubles compared bit for bit (so -0 and NaN count).
    bool operator==(const Node& o) const
    {
        // Plain == would take -0 and 0 as equal and a NaN as different from itself.
        auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
        // The sizes of values and children are compared here, before the loops below index into
        // the other node.
        if (flag != o.flag || letter != o.letter || byte != o.byte || small != o.small ||
            id != o.id || count != o.count || big != o.big || huge != o.huge ||
            !same(ratio, o.ratio) || !same(weight, o.weight) || name != o.name ||
            bytes != o.bytes || size != o.size || words != o.words || position != o.position ||
            !(stress == o.stress) || orientation.getNormalUser() != o.orientation.getNormalUser() ||
            orientation.wasDefinedByNormal() != o.orientation.wasDefinedByNormal() ||
            values.size() != o.values.size() || children.size() != o.children.size())
            return false;
        for (size_t i = 0; i < values.size(); ++i)
            if (!same(values[i], o.values[i]))
                return false;
        for (size_t i = 0; i < children.size(); ++i)
            if (!(*children[i] == *o.children[i]))
                return false;
        return true;
    }
};

// A tree with extreme values: limits of every integer, -0, infinities, a subnormal, texts with
// quotes, escapes, control bytes, NULs and UTF-8, empty containers, three levels.
inline std::unique_ptr<Node> sampleTree()
{
    auto root = std::make_unique<Node>();
    Node& r = *root;
    r.flag = true;
    r.letter = -128;
    r.byte = 255;
    r.small = -32768;
    r.id = std::numeric_limits<int32_t>::min();
    r.count = std::numeric_limits<uint32_t>::max();
    r.big = std::numeric_limits<int64_t>::min();
    r.huge = std::numeric_limits<uint64_t>::max();
    r.ratio = 0.1f;
    r.weight = -0.0;
    r.name = QString::fromUtf8("Gr\xc3\xbc\xc3\x9f \"quoted\" back\\slash\ttab\nline");
    static const char raw[] = "nul\0byte\x01\x7f\xff end";
    // The explicit length, 15 without the closing NUL, keeps the embedded NUL; from the pointer
    // alone the string would end after "nul".
    r.bytes = std::string(raw, sizeof raw - 1);
    r.size = QSize(-3, 70000);
    r.position = DVect3(1.25, -7, 1e-10);
    r.stress = SymTensor(-1e6, -2e6, -3e6, 1e5, 0, -2.5e4);
    r.orientation.setNormal(DVect3(0, 0.6, 0.8));
    // The second value lies just above the smallest normal double in magnitude, and the third is
    // the smallest subnormal.
    r.values = {1.5, -2.25e-308, 4.9e-324, std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), 1e300, 0.1, 123456789.123456789};
    r.words = QStringList{"alpha", "", "two words", "{braces} [brackets] (parens): \"q\""};
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_unique<Node>();
        c->id = i + 1;
        c->weight = 1.0 / (i + 3);
        c->name = QString("child %1").arg(i);
        // The children get 0, 20 and 40 values, so an empty list occurs below the root as well.
        c->values.assign(size_t(i) * 20, 0.5 * i);
        // Only the middle child has a child of its own, so nodes with and without children stand
        // side by side in one array.
        if (i == 1) {
            auto g = std::make_unique<Node>();
            g->id = 99;
            // 2^40 needs more than 32 bits, so cutting it to 32 would give 0.
            g->huge = 1ull << 40;
            g->words = QStringList{"deep"};
            c->children.push_back(std::move(g));
        }
        r.children.push_back(std::move(c));
    }
    return root;
}

} // namespace kelvor::test
