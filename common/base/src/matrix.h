// Matrices of doubles: kelvor::Mat, sized at run time (row-major), and DMatrix<R, C>, sized at
// compile time. Element (r, c) counts from 0. Sums and products of Mats whose sizes do not fit
// throw Exception.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace kelvor {

// Both classes keep their elements in one flat row-major block and map (r, c) to r * columns + c
// without a bounds check. The compound operators change the left operand in place; the binary sums
// and scalings take that operand by value and reuse them, so the caller's matrix stays as it was.
// Mat carries its sizes as data and has to compare them at run time, whereas DMatrix carries them
// in its type, so operands that do not fit fail to compile.
class Mat {
public:
    Mat() noexcept = default;
    // rows x cols, every element `fill`.
    Mat(size_t rows, size_t cols, double fill = 0.0)
        : rows_(rows), cols_(cols), data_(rows * cols, fill)
    {
    }
    static Mat identity(size_t n);

    size_t rows() const noexcept { return rows_; }
    size_t cols() const noexcept { return cols_; }
    // True as soon as one dimension is 0: a 0 x 5 matrix is empty although cols() is 5.
    bool isEmpty() const noexcept { return data_.empty(); }
    // Element (r, c); r < rows(), c < cols().
    double operator()(size_t r, size_t c) const noexcept { return data_[r * cols_ + c]; }
    double& operator()(size_t r, size_t c) noexcept { return data_[r * cols_ + c]; }
    const double* data() const noexcept { return data_.data(); }
    double* data() noexcept { return data_.data(); }
    // New size; elements are kept by position in storage order, new ones are `fill`.
    void resize(size_t rows, size_t cols, double fill = 0.0);

    Mat transpose() const;
    Mat& operator+=(const Mat& m);
    Mat& operator-=(const Mat& m);
    Mat& operator*=(double s) noexcept
    {
        for (double& v : data_)
            v *= s;
        return *this;
    }
    friend Mat operator+(Mat a, const Mat& b) { return a += b; }
    friend Mat operator-(Mat a, const Mat& b) { return a -= b; }
    friend Mat operator*(Mat a, double s) noexcept { return a *= s; }
    friend Mat operator*(double s, Mat a) noexcept { return a *= s; }
    // The matrix product; a.cols() must equal b.rows().
    friend Mat operator*(const Mat& a, const Mat& b);
    // The sizes count as well as the elements, since a 2x3 and a 3x2 matrix can hold the same six
    // numbers. Elements are compared exactly, and a NaN makes a matrix unequal even to itself.
    friend bool operator==(const Mat& a, const Mat& b) noexcept
    {
        return a.rows_ == b.rows_ && a.cols_ == b.cols_ && a.data_ == b.data_;
    }
    friend bool operator!=(const Mat& a, const Mat& b) noexcept { return !(a == b); }

private:
    size_t rows_ = 0;
    size_t cols_ = 0;
    // Holds rows_ * cols_ elements; the constructor and resize set all three together, and element
    // access relies on it.
    std::vector<double> data_;
};

} // namespace kelvor

template <size_t R, size_t C>
class DMatrix {
public:
    constexpr DMatrix() noexcept = default;
    // Every element `fill`.
    constexpr explicit DMatrix(double fill) noexcept { data_.fill(fill); }
    static constexpr DMatrix identity() noexcept
    {
        static_assert(R == C, "identity of a square matrix only");
        DMatrix m;
        // Writes the diagonal only; the zeros around it come from the initializer of data_.
        for (size_t i = 0; i < R; ++i)
            m(i, i) = 1.0;
        return m;
    }

    static constexpr size_t rows() noexcept { return R; }
    static constexpr size_t cols() noexcept { return C; }
    constexpr double operator()(size_t r, size_t c) const noexcept { return data_[r * C + c]; }
    constexpr double& operator()(size_t r, size_t c) noexcept { return data_[r * C + c]; }

    constexpr DMatrix<C, R> transpose() const noexcept
    {
        // For R != C the result is a different class whose data_ is private to it, so elements go
        // through operator().
        DMatrix<C, R> t;
        for (size_t r = 0; r < R; ++r)
            for (size_t c = 0; c < C; ++c)
                t(c, r) = (*this)(r, c);
        return t;
    }
    constexpr DMatrix& operator+=(const DMatrix& m) noexcept
    {
        for (size_t i = 0; i < R * C; ++i)
            data_[i] += m.data_[i];
        return *this;
    }
    constexpr DMatrix& operator-=(const DMatrix& m) noexcept
    {
        for (size_t i = 0; i < R * C; ++i)
            data_[i] -= m.data_[i];
        return *this;
    }
    constexpr DMatrix& operator*=(double s) noexcept
    {
        for (double& v : data_)
            v *= s;
        return *this;
    }
    friend constexpr DMatrix operator+(DMatrix a, const DMatrix& b) noexcept { return a += b; }
    friend constexpr DMatrix operator-(DMatrix a, const DMatrix& b) noexcept { return a -= b; }
    friend constexpr DMatrix operator*(DMatrix a, double s) noexcept { return a *= s; }
    friend constexpr DMatrix operator*(double s, DMatrix a) noexcept { return a *= s; }
    // The shared C in both parameter types enforces the inner size: 2x3 times 3x4 gives 2x4, while
    // 2x3 times 2x3 finds no match.
    template <size_t K>
    friend constexpr DMatrix<R, K> operator*(const DMatrix& a, const DMatrix<C, K>& b) noexcept
    {
        DMatrix<R, K> p;
        for (size_t r = 0; r < R; ++r)
            for (size_t k = 0; k < K; ++k) {
                double s = 0.0;
                for (size_t c = 0; c < C; ++c)
                    s += a(r, c) * b(c, k);
                p(r, k) = s;
            }
        return p;
    }
    friend constexpr bool operator==(const DMatrix& a, const DMatrix& b) noexcept
    {
        return a.data_ == b.data_;
    }
    friend constexpr bool operator!=(const DMatrix& a, const DMatrix& b) noexcept
    {
        return !(a == b);
    }

private:
    // The braces zero every element, so a default-constructed matrix is the zero matrix.
    std::array<double, R * C> data_{};
};
