// How closely two pictures (or any two series of values) agree, whatever their brightness and
// contrast: the Pearson correlation of their values, 1 for a perfect match.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace test_support {

template <class T>
double correlation(const std::vector<T>& a, const std::vector<T>& b) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

}  // namespace test_support
