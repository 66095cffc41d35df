// poly::vector against a vector of owning pointers: filling a prototype set of mixed classes,
// inserting at the front, replacing in the middle, and a virtual call over every element.
#include "models/src/constitutivemodel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Compares storing mixed-size model objects by value in one models::ModelVector with storing them
// behind owning pointers in a std::vector. Probe adds a virtual value() and an owning clone to the
// model interface, and Model<N> supplies classes of different sizes. The two fill overloads build
// the same sequence of 26 objects, so the fill and sweep timings pair up, while front insertion
// and middle replacement are timed on the ModelVector only.
class Probe : public models::ConstitutiveModel {
public:
    Probe() : ConstitutiveModel(0) {}
    Probe(const Probe&) : ConstitutiveModel(0) {}
    virtual double value() const = 0;
    virtual std::unique_ptr<Probe> cloneOwned() const = 0;

    // The rest of the model interface, which the benchmark does not use.
    std::string getName() const override { return "probe"; }
    std::string getFullName() const override { return "Probe"; }
    models::uint32 getMinorVersion() const override { return models::minorVersion; }
    std::string getProperties() const override { return {}; }
    std::string getStates() const override { return {}; }
    base::Property getProperty(models::uint32) const override { return 0.0; }
    double getConfinedModulus() const override { return 0.0; }
    double getShearModulus() const override { return 0.0; }
    double getBulkModulus() const override { return 0.0; }
    void copy(const ConstitutiveModel* source) override { ConstitutiveModel::copy(source); }
};

template <std::size_t N> class Model final : public Probe {
public:
    Model() = default;
    // The base starts fresh and copy() then transfers its state; data_ is not copied but zeroed by
    // its initialiser, which matches the source because nothing writes to it.
    Model(const Model& other) : Probe(other) { copy(&other); }
    // Overridden here because only in this class does *this have the concrete type, size included.
    void addToStorage(models::ModelVector* v, int index) override { v->addToStorage(*this, index); }
    double value() const override { return static_cast<double>(N) + data_[0]; }
    Model* clone() const override { return new Model(); }
    std::unique_ptr<Probe> cloneOwned() const override { return std::make_unique<Model>(*this); }

private:
    // Pads the object to N bytes, provided N and sizeof(Probe) are multiples of 8. N must exceed
    // sizeof(Probe), since the unsigned subtraction would otherwise wrap.
    double data_[(N - sizeof(Probe)) / sizeof(double)] = {};
};

// 26 prototypes of four sizes, as many as the model classes of the three-dimensional build.
void fill(models::ModelVector& v)
{
    for (int i = 0; i < 26; ++i) {
        switch (i % 4) {
        case 0:
            Model<104>().addToStorage(&v, -1);
            break;
        case 1:
            Model<136>().addToStorage(&v, -1);
            break;
        case 2:
            Model<384>().addToStorage(&v, -1);
            break;
        default:
            Model<640>().addToStorage(&v, -1);
            break;
        }
    }
}

void fill(std::vector<std::unique_ptr<Probe>>& v)
{
    for (int i = 0; i < 26; ++i) {
        switch (i % 4) {
        case 0:
            // Cloning a temporary mirrors the other overload, which also builds a temporary before
            // storing it.
            v.push_back(Model<104>().cloneOwned());
            break;
        case 1:
            v.push_back(Model<136>().cloneOwned());
            break;
        case 2:
            v.push_back(Model<384>().cloneOwned());
            break;
        default:
            v.push_back(Model<640>().cloneOwned());
            break;
        }
    }
}

void BM_FillPoly(benchmark::State& state)
{
    for (auto _ : state) {
        // Built inside the loop, so its destruction is timed too.
        models::ModelVector v;
        fill(v);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_FillPoly);

void BM_FillPointers(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<Probe>> v;
        fill(v);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_FillPointers);

void BM_InsertFrontPoly(benchmark::State& state)
{
    models::ModelVector v;
    fill(v);
    for (auto _ : state) {
        v.insert(v.cbegin(), Model<136>());
        // Restores the 26 elements for the next iteration; the time covers the insert and erase
        // together.
        v.erase(v.cbegin());
    }
}
BENCHMARK(BM_InsertFrontPoly);

void BM_ReplaceMiddlePoly(benchmark::State& state)
{
    models::ModelVector v;
    fill(v);
    // Element 13 starts as a Model<136> (13 % 4 = 1), so only the first pass changes its size;
    // later passes put 384 bytes over 384.
    for (auto _ : state)
        Model<384>().addToStorage(&v, 13);
}
BENCHMARK(BM_ReplaceMiddlePoly);

void BM_SweepPoly(benchmark::State& state)
{
    models::ModelVector v;
    fill(v);
    for (auto _ : state) {
        double sum = 0;
        // The downcast to Probe holds because fill stores nothing but Model<N>. The sum is 7*104 +
        // 7*136 + 6*384 + 6*640 = 7824.
        for (const models::ConstitutiveModel& m : v)
            sum += static_cast<const Probe&>(m).value();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SweepPoly);

void BM_SweepPointers(benchmark::State& state)
{
    std::vector<std::unique_ptr<Probe>> v;
    fill(v);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& m : v)
            sum += m->value();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SweepPointers);

} // namespace
