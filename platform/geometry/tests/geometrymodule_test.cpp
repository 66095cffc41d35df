// The geometry module loaded through the module loader with a recording program: the interface
// it registers, the filters it matches, and the DXF files of its "dxf" filter, read back here
// group by group.
#include "kernel/interface/igeometry.h"
#include "kernel/interface/igeomimportexport.h"
#include "kernel/interface/iprogram.h"
#include "kernel/src/modulelist.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

// Readable failures: gtest finds this for QString by argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using kelvorxd::IGeometry;
using kelvorxd::IGeomImportExport;

// A program that records the interfaces registered with it.
class RecordingProgram final : public kelvor::IProgram {
public:
    IString getName() const override { return IString("recording"); }
    uint32_t getCodeVersion() const override { return 0; }
    uint32_t getUpdateVersion() const override { return 0; }
    kelvor::IKernelInput* getIKernelInput() const override { return nullptr; }
    kelvor::IKernelOutput* getIKernelOutput() const override { return nullptr; }
    uint64_t getStep() const override { return 0; }
    DExtent3 getModelExtent() const override { return DExtent3::nothing(); }
    kelvor::IKernel* getIKernel() override { return nullptr; }
    const kelvor::IKernel* getIKernel() const override { return nullptr; }
    // An unknown name gives null, the default that QMap's value() returns for a pointer, and adds
    // no entry to the map.
    void* findInterface(const QString& name) override { return interfaces_.value(name); }
    const void* findInterface(const QString& name) const override { return interfaces_.value(name); }
    void registerInterface(const QString& name, void* object, bool) override
    {
        // The list keeps repeated names while the map keeps only the last object under a name, so
        // the size check in SetUp would notice a second registration of the same interface.
        names_ << name;
        interfaces_[name] = object;
    }
    // Empty because the program is a member of the fixture and is not to be deleted through the
    // interface.
    void destroy() override {}
    bool isModelMapped() const override { return false; }
    QString getHomePath() const override { return {}; }

    QStringList names_;
    QMap<QString, void*> interfaces_;
};

// One DXF group: its code and its value line.
struct Group {
    int code;
    std::string value;
};

// Reads the file as pairs of lines, a code and then its value. An odd number of lines leaves the
// last value empty, which fails the line-end check. A file that cannot be opened gives no groups.
std::vector<Group> readGroups(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<Group> groups;
    while (!f.atEnd()) {
        const QByteArray code = f.readLine();
        const QByteArray value = f.readLine();
        EXPECT_TRUE(code.endsWith('\n') && value.endsWith('\n')) << "line ends";
        // The code is trimmed before it is converted, but the value loses only its line end, so
        // stray blanks in a value would show up in the comparisons.
        groups.push_back({code.trimmed().toInt(), value.chopped(1).toStdString()});
    }
    return groups;
}

// An entity as read back: its kind, layer and points (groups 10 to 13 with their 20s and 30s).
struct Entity {
    std::string kind;
    std::string layer;
    std::vector<DVect3> points;
    // Compares kind, layer and points together, with the coordinates compared as read back,
    // without a tolerance.
    bool operator==(const Entity&) const = default;
};

// The parts of a file that the tests compare.
struct DxfFile {
    std::string version;
    DVect3 lower, upper;
    std::vector<std::string> layers; // the LAYER table entries, in order
    std::vector<Entity> entities;
    bool endsWithEof = false;
};

// Walks the groups once and keeps the name of the current section. Inner loops look ahead from a
// group to collect what belongs to it without moving i, and the groups they read then pass the
// outer loop without matching.
DxfFile readDxf(const QString& path)
{
    const std::vector<Group> g = readGroups(path);
    DxfFile file;
    std::string section;
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].code == 0 && g[i].value == "SECTION" && i + 1 < g.size()) {
            // Steps over the group that holds the section name, so the name is not taken for
            // content.
            section = g[++i].value;
            continue;
        }
        if (g[i].code == 0 && g[i].value == "ENDSEC") {
            section.clear();
            continue;
        }
        // True only when EOF is the very last group; anything written after it leaves the flag
        // false.
        if (g[i].code == 0 && g[i].value == "EOF")
            file.endsWithEof = i + 1 == g.size();
        if (section == "HEADER" && g[i].code == 9) {
            const std::string var = g[i].value;
            if (var == "$ACADVER" && i + 1 < g.size())
                file.version = g[i + 1].value;
            // The three groups after the variable are taken as x, y and z by position; their codes
            // are not looked at.
            if ((var == "$EXTMIN" || var == "$EXTMAX") && i + 3 < g.size()) {
                DVect3 p(std::strtod(g[i + 1].value.c_str(), nullptr),
                         std::strtod(g[i + 2].value.c_str(), nullptr),
                         std::strtod(g[i + 3].value.c_str(), nullptr));
                (var == "$EXTMIN" ? file.lower : file.upper) = p;
            }
        }
        // The head of the table also holds the text LAYER, but under code 2. Asking for code 0
        // takes only the entries, each of which ends at the next group with code 0.
        if (section == "TABLES" && g[i].code == 0 && g[i].value == "LAYER") {
            for (size_t k = i + 1; k < g.size() && g[k].code != 0; ++k)
                if (g[k].code == 2)
                    file.layers.push_back(g[k].value);
        }
        // ENDSEC was handled above, so each code 0 that arrives here starts an entity. VERTEX and
        // SEQEND therefore become entities of their own, beside their POLYLINE.
        if (section == "ENTITIES" && g[i].code == 0) {
            Entity e{g[i].value, {}, {}};
            for (size_t k = i + 1; k < g.size() && g[k].code != 0; ++k) {
                const int c = g[k].code;
                const double v = std::strtod(g[k].value.c_str(), nullptr);
                // A code from 10 to 13 opens a new point, and the 20s and 30s fill in y and z of
                // the latest one. This relies on x being written first: 10, 20, 30, 11, 21, 31
                // gives two points.
                if (c == 8)
                    e.layer = g[k].value;
                else if (c >= 10 && c <= 13)
                    e.points.emplace_back(v, 0.0, 0.0);
                else if (c >= 20 && c <= 23)
                    e.points.back().ry() = v;
                else if (c >= 30 && c <= 33)
                    e.points.back().rz() = v;
            }
            file.entities.push_back(e);
        }
    }
    return file;
}

kelvor::FArray<DVect3, 32> polygon(std::initializer_list<DVect3> vertices)
{
    return kelvor::FArray<DVect3, 32>(vertices);
}

// The values try the number format: 0.1 and 1/3 have no exact binary form and need all 17 digits
// to read back equal, and 1e-300 needs an exponent.
const DVect3 sampleA(0.1, -2.0, 1.0 / 3.0), sampleB(4.0, 5.0, -6.5), sampleC(1e-300, 7.0, 0.0),
    sampleD(-1.0, 0.0, 2.0), sampleE(3.0, 3.0, 3.0);

// Loads the real module for each test. The order of the members matters: list_ is built with the
// address of program_, so program_ must be declared before it and is destroyed after it.
class GeometryModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        auto [module, message, already] = list_.load(IString("geometry"), 0, false);
        ASSERT_NE(module, nullptr) << message;
        EXPECT_FALSE(already);
        ASSERT_EQ(program_.names_.size(), 1);
        // The pointer travels as void*, so the cast back is valid only because the module
        // registered it as an IGeometry pointer and not as a pointer to its own class.
        geometry_ = static_cast<IGeometry*>(program_.interfaces_.value(program_.names_[0]));
        ASSERT_NE(geometry_, nullptr);
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    RecordingProgram program_;
    kelvorxd::ModuleList list_{&program_};
    IGeometry* geometry_ = nullptr;
    QTemporaryDir dir_;
};

TEST_F(GeometryModuleTest, RegistersItsInterfaceUnderItsTypeName)
{
    EXPECT_EQ(program_.names_[0], QString::fromLatin1(typeid(IGeometry).name()));
#if KELVOR_DIM == 3
    // Pins the text itself, not only its agreement with typeid: in the mangled form each part
    // follows its length, 8 for kelvor3d and 9 for IGeometry. A change of namespace or class name
    // would change the key under which others look it up.
    EXPECT_EQ(program_.names_[0], QStringLiteral("N8kelvor3d9IGeometryE"));
#endif
    // The module was loaded as "geometry", so this also checks that the list ignores case.
    EXPECT_NE(list_.find(IString("GEOMETRY")), nullptr);
}

TEST_F(GeometryModuleTest, MatchesTheDxfKeywordIgnoringCase)
{
    const struct {
        const char* keyword;
        // The keyword must match as a whole: a shorter text, a trailing blank and the empty text
        // all give null.
        bool found;
    } cases[] = {{"dxf", true}, {"DXF", true}, {"dXf", true}, {"", false},
                 {"dx", false}, {"dxf ", false}, {"stl", false}};
    for (const auto& c : cases) {
        IGeomImportExport* filter = geometry_->matchImportExport(QString::fromLatin1(c.keyword));
        EXPECT_EQ(filter != nullptr, c.found) << c.keyword;
        if (filter)
            filter->destroy(); // never started: writes nothing
    }
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

// Writes a file through every export call: items before any layer name, a name with characters
// that are not kept, polygons of 0 to 5 vertices, a name beyond 31 characters, an empty name.
void writeSample(IGeometry* geometry, const QString& file)
{
    // The fatal assertions return from this function only, which is why it returns void; a test
    // that calls it runs on and fails at its own checks.
    IGeomImportExport* f = geometry->matchImportExport(QStringLiteral("dxf"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->exportStart(file, 99, QStringLiteral("Export from plot")));
    f->exportNodesNeeded();
    f->exportEdgesNeeded();
    const DVect3 a = sampleA, b = sampleB, c = sampleC, d = sampleD, e = sampleE;
    f->exportPoint(a, 1); // before any layer name: "0"
    // The slash, the blank and the accented letter each become an underscore, which gives
    // "walls_north__".
    f->setDefaultLayerName(QStringLiteral("walls/north \u00e9"));
    f->exportLine(a, b, 1, 2, 3);
    // No vertices, so no entity: the next one in the expected list is the POINT of the polygon
    // with one vertex.
    f->exportPolygon(polygon({}), {}, {}, 0);
    f->exportPolygon(polygon({c}), {7}, {7}, 0);
    f->exportPolygon(polygon({a, b}), {1, 2}, {1, 2}, 0);
    f->setDefaultLayerName(QStringLiteral("$Ok-layer_9"));
    f->exportPolygon(polygon({a, b, c}), {1, 2, 3}, {1, 2, 3}, 0);
    f->exportPolygon(polygon({a, b, c, d}), {}, {}, 0);
    f->setDefaultLayerName(QString(40, QChar('x')));
    f->exportPolygon(polygon({a, b, c, d, e}), {}, {}, 0);
    // An empty name brings back layer "0", which the table already holds from the first point.
    f->setDefaultLayerName(QString());
    f->exportPoint(e, 0);
    // Destroyed without exportEnd on purpose, so the sample shows that destroy completes the file
    // by itself.
    f->destroy();
}

// The layer names after cleaning, shared by the expected entities and both tests that read the
// sample. The parentheses on cut make it 31 times the letter x.
const std::string walls = "walls_north__", ok = "$Ok-layer_9", cut(31, 'x');

// The entities of the sample as they should read back.
std::vector<Entity> sampleEntities()
{
    const DVect3 a = sampleA, b = sampleB, c = sampleC, d = sampleD, e = sampleE;
    return {
        {"POINT", "0", {a}},
        {"LINE", walls, {a, b}},
        {"POINT", walls, {c}},
        {"LINE", walls, {a, b}},
        {"3DFACE", ok, {a, b, c, c}},
        {"3DFACE", ok, {a, b, c, d}},
        {"POLYLINE", cut, {DVect3(0.0, 0.0, 0.0)}},
        {"VERTEX", cut, {a}},
        {"VERTEX", cut, {b}},
        {"VERTEX", cut, {c}},
        {"VERTEX", cut, {d}},
        {"VERTEX", cut, {e}},
        {"SEQEND", cut, {}},
        {"POINT", "0", {e}},
    };
}

TEST_F(GeometryModuleTest, WritesLayersAndEntitiesInOrder)
{
    const QString file = path(QStringLiteral("out.dxf"));
    writeSample(geometry_, file);
    const DxfFile dxf = readDxf(file);
    EXPECT_EQ(dxf.version, "AC1009");
    EXPECT_TRUE(dxf.endsWithEof);
    // The smallest x comes from d (-1), y from a (-2) and z from b (-6.5). The largest x comes
    // from b (4), y from c (7) and z from e (3).
    EXPECT_EQ(dxf.lower, DVect3(-1.0, -2.0, -6.5));
    EXPECT_EQ(dxf.upper, DVect3(4.0, 7.0, 3.0));
    // The order is that of first use, and "0" appears once although the last point uses it again.
    EXPECT_EQ(dxf.layers, (std::vector<std::string>{"0", walls, ok, cut}));
    const std::vector<Entity> expected = sampleEntities();
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(dxf.entities.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(dxf.entities[i], expected[i]) << "entity " << i << " " << expected[i].kind;
    // Only the exported file is left in the folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.dxf")});
}

TEST_F(GeometryModuleTest, EndCompletesTheFileOnceAndAnEmptyExportHasNoLayers)
{
    IGeomImportExport* f = geometry_->matchImportExport(QStringLiteral("dxf"));
    const QString file = path(QStringLiteral("empty.dxf"));
    ASSERT_TRUE(f->exportStart(file, 0, QString()));
    EXPECT_FALSE(f->exportStart(file, 0, QString())); // one file per filter
    f->exportEnd();
    // Keeps the bytes as they are after exportEnd, to show that the calls that follow change
    // nothing.
    const QByteArray first = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    f->exportPoint(DVect3(1.0, 1.0, 1.0), 0); // after the end: ignored
    // destroy calls exportEnd a second time, which must find the export closed and leave the file
    // alone.
    f->destroy();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), first);
    const DxfFile dxf = readDxf(file);
    EXPECT_TRUE(dxf.endsWithEof);
    EXPECT_TRUE(dxf.layers.empty());
    EXPECT_TRUE(dxf.entities.empty());
}

TEST_F(GeometryModuleTest, AFileThatCannotBeCreatedIsRefused)
{
    // A folder that does not exist, an empty name, and a name that is itself a folder. After each
    // refusal a point and destroy follow, which must be harmless on a filter that did not start.
    for (const QString& file : {path(QStringLiteral("missing/out.dxf")), QString(), dir_.path()}) {
        IGeomImportExport* f = geometry_->matchImportExport(QStringLiteral("dxf"));
        EXPECT_FALSE(f->exportStart(file, 1, QString())) << file.toStdString();
        f->exportPoint(DVect3(1.0, 2.0, 3.0), 0);
        f->destroy();
    }
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

// An independent reader (ezdxf, when Python has it) takes the file with its layers and
// entities; coordinates are compared as "%.17g" texts, which both sides print alike.
TEST_F(GeometryModuleTest, AnIndependentReaderAcceptsTheFile)
{
    const QString file = path(QStringLiteral("sample.dxf"));
    writeSample(geometry_, file);
    const char* script = R"(import sys
try:
    import ezdxf
except ImportError:
    sys.exit(3)
doc = ezdxf.readfile(sys.argv[1])
print("version", doc.dxfversion)
# "Defpoints" is the reader's own layer, which it adds to every document.
print("layers", " ".join(sorted(l.dxf.name for l in doc.layers if l.dxf.name != "Defpoints")))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "POLYLINE":
        pts = [v.dxf.location for v in e.vertices]
        print(t, e.dxf.layer, e.is_closed, e.is_3d_polyline, " ".join("%.17g %.17g %.17g" % tuple(p) for p in pts))
    elif t == "3DFACE":
        print(t, e.dxf.layer, " ".join("%.17g %.17g %.17g" % tuple(e[i]) for i in range(4)))
    elif t == "LINE":
        print(t, e.dxf.layer, "%.17g %.17g %.17g" % tuple(e.dxf.start), "%.17g %.17g %.17g" % tuple(e.dxf.end))
    else:
        print(t, e.dxf.layer, "%.17g %.17g %.17g" % tuple(e.dxf.location))
)";
    // The Python on the path first, then the system's (where Debian installs python3-ezdxf).
    QProcess python;
    // Stays false when no interpreter starts or each one that does exits with 3, the script's sign
    // that ezdxf cannot be imported. The test is then skipped, not failed.
    bool found = false;
    for (const QString& program : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        python.start(program, {QStringLiteral("-c"), QString::fromLatin1(script), file});
        if (!python.waitForStarted(5000))
            continue;
        ASSERT_TRUE(python.waitForFinished(60000));
        // Any other exit code ends the search, errors included, so that a file the reader rejects
        // fails the test below instead of moving on to the next interpreter.
        if (python.exitCode() != 3) {
            found = true;
            break;
        }
    }
    if (!found)
        GTEST_SKIP() << "no Python with ezdxf";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split(QChar('\n'), Qt::SkipEmptyParts);
    auto g = [](const DVect3& p) {
        // Each number takes at most 24 characters, so three with two blanks and the final null
        // need 75 of the 96.
        char text[96];
        std::snprintf(text, sizeof(text), "%.17g %.17g %.17g", p.x(), p.y(), p.z());
        return QString::fromLatin1(text);
    };
    QStringList layers = {QString::fromStdString(walls), QString::fromStdString(ok),
                          QString::fromStdString(cut), QStringLiteral("0")};
    // The script sorts the names too. They are plain ASCII, so both sides give the same order:
    // "$Ok-layer_9", "0", the walls layer, then the x layer.
    layers.sort();
    QStringList expected = {QStringLiteral("version AC1009"), "layers " + layers.join(QChar(' '))};
    QStringList vertices;
    // Turns the flat list of entities into the lines of the script, which prints a polyline with
    // its vertices as one line. Vertices are gathered until SEQEND, and only there is the line
    // added.
    for (const Entity& e : sampleEntities()) {
        const QString layer = QString::fromStdString(e.layer);
        if (e.kind == "VERTEX") {
            vertices << g(e.points[0]);
            continue;
        }
        if (e.kind == "SEQEND") {
            // The two True stand for the closed and 3D flags, the 1 and the 8 that make up the 9
            // in group 70. The vertex list is not cleared, as the sample has only one polyline.
            expected << QStringLiteral("POLYLINE %1 True True %2").arg(layer, vertices.join(QChar(' ')));
            continue;
        }
        // Its only point is the placeholder origin, which the script does not print.
        if (e.kind == "POLYLINE")
            continue;
        QStringList points;
        for (const DVect3& p : e.points)
            points << g(p);
        expected << QString::fromStdString(e.kind) + QChar(' ') + layer + QChar(' ') + points.join(QChar(' '));
    }
    // Compares whole lines in order, so an extra, missing or moved entity fails as well as a
    // changed digit.
    EXPECT_EQ(lines, expected);
}

} // namespace
