#pragma once
// The figures of interleaved rounds: quantiles, "median [p25 p75]" and round-by-round
// ratios.
#include <QString>
#include <algorithm>
#include <vector>

namespace vlbench {

inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[size_t(q * double(v.size() - 1) + 0.5)];
}

// "median [p25 p75]"
inline QString Spread(const std::vector<double>& v, int decimals) {
  return QStringLiteral("%1 [%2 %3]")
      .arg(Quantile(v, 0.5), 7, 'f', decimals)
      .arg(Quantile(v, 0.25), 0, 'f', decimals)
      .arg(Quantile(v, 0.75), 0, 'f', decimals);
}

// Round by round a / b.
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (b[i] > 0) r.push_back(a[i] / b[i]);
  return r;
}

}  // namespace vlbench
