// kelvor::Mat operations that allocate or check sizes.
#include "base/src/matrix.h"

#include "base/src/baseexception.h"

namespace kelvor {

namespace {

// Sums and differences run checkSameSize before they touch an element, so a mismatch throws and
// leaves the left operand unchanged. The product tests only its inner sizes. identity, transpose
// and the product fill a new matrix and return it.
void checkSameSize(const Mat& a, const Mat& b)
{
    if (a.rows() != b.rows() || a.cols() != b.cols())
        throw Exception("Matrix sizes {}x{} and {}x{} do not match.", a.rows(), a.cols(), b.rows(),
                        b.cols());
}

} // namespace

Mat Mat::identity(size_t n)
{
    Mat m(n, n);
    for (size_t i = 0; i < n; ++i)
        m(i, i) = 1.0;
    return m;
}

void Mat::resize(size_t rows, size_t cols, double fill)
{
    // The vector keeps flat positions, so a new column count shifts elements: 2x2 holding 1,2,3,4
    // resized to 2x3 reads 1,2,3 and 4,fill,fill.
    data_.resize(rows * cols, fill);
    rows_ = rows;
    cols_ = cols;
}

Mat Mat::transpose() const
{
    Mat t(cols_, rows_);
    for (size_t r = 0; r < rows_; ++r)
        for (size_t c = 0; c < cols_; ++c)
            t(c, r) = (*this)(r, c);
    return t;
}

Mat& Mat::operator+=(const Mat& m)
{
    checkSameSize(*this, m);
    for (size_t i = 0; i < data_.size(); ++i)
        data_[i] += m.data_[i];
    return *this;
}

Mat& Mat::operator-=(const Mat& m)
{
    checkSameSize(*this, m);
    for (size_t i = 0; i < data_.size(); ++i)
        data_[i] -= m.data_[i];
    return *this;
}

Mat operator*(const Mat& a, const Mat& b)
{
    if (a.cols() != b.rows())
        throw Exception("Matrix sizes {}x{} and {}x{} do not fit for a product.", a.rows(),
                        a.cols(), b.rows(), b.cols());
    Mat p(a.rows(), b.cols());
    // p starts at zero and gathers sums; with c innermost, p and b are both read along their rows.
    for (size_t r = 0; r < a.rows(); ++r)
        for (size_t k = 0; k < a.cols(); ++k) {
            const double v = a(r, k);
            for (size_t c = 0; c < b.cols(); ++c)
                p(r, c) += v * b(k, c);
        }
    return p;
}

} // namespace kelvor
