#include "numutil.h"

#include <cmath>

#include "files.h"
#include "fmt.h"
#include "keys.h"
#include "runfiles.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

// The sweep with the pivot taken among the parameters not yet swept of the lowest
// GROUP (all of one group when GROUP is null).
void sweep(int dimension, double* q, double* h, double* g, char* flags, const int* group,
           const std::function<void(int, int)>& regularised) {
  const std::size_t n = dimension > 0 ? static_cast<std::size_t>(dimension) : 0;
  auto Q = [q](std::size_t i, std::size_t k) -> double& { return q[packedIndex(i, k)]; };
  for (std::size_t j = 0; j < n; ++j) flags[j] = 'T';
  for (std::size_t s = 1; s <= n; ++s) {
    int level = 0;
    if (group) {
      bool any = false;
      for (std::size_t j = 1; j <= n; ++j)
        if (flags[j - 1] == 'T' && (!any || group[j - 1] < level)) {
          level = group[j - 1];
          any = true;
        }
    }
    auto open = [&](std::size_t j) { return flags[j - 1] == 'T' && (!group || group[j - 1] == level); };
    // Pivot: the largest |Q(k,k)| not yet swept; a later equal one replaces an
    // earlier one.  A NaN diagonal is never chosen while another parameter is left.
    std::size_t k = 0;
    double best = 0.0;
    for (std::size_t j = 1; j <= n; ++j) {
      if (!open(j)) continue;
      const double a = std::fabs(Q(j, j));
      if (a >= best) {
        best = a;
        k = j;
      }
    }
    if (k == 0) {
      for (std::size_t j = 1; j <= n && k == 0; ++j)
        if (open(j)) k = j;
      best = 0.0;
    }
    double p = 0.0;
    if (best < 1.0e-10) {
      regularised(static_cast<int>(s), static_cast<int>(k));
    } else {
      p = 1.0 / Q(k, k);
    }
    flags[k - 1] = 'F';
    h[k - 1] = 1.0;
    g[k - 1] = p;
    for (std::size_t j = 1; j < k; ++j) {
      const double v = Q(j, k);
      h[j - 1] = v;
      g[j - 1] = flags[j - 1] == 'F' ? p * v : -p * v;
    }
    for (std::size_t j = k + 1; j <= n; ++j) {
      const double v = Q(k, j);
      h[j - 1] = flags[j - 1] == 'T' ? v : -v;
      g[j - 1] = -p * v;
    }
    for (std::size_t j = 1; j <= n; ++j) Q(j, k) = 0.0;
    for (std::size_t c = 1; c <= n; ++c)
      for (std::size_t r = 1; r <= c; ++r) Q(r, c) += h[r - 1] * g[c - 1];
  }
}

}  // namespace

void symmetricSweep(int dimension, double* q, double* h, double* g, char* flags,
                    const std::function<void(int, int)>& regularised) {
  sweep(dimension, q, h, g, flags, nullptr, regularised);
}

void symmetricSweep(int dimension, double* matrix, const std::function<void(int, int)>& regularised) {
  const std::size_t n = dimension > 0 ? static_cast<std::size_t>(dimension) : 0;
  std::vector<double> w1(n), w2(n);
  std::vector<char> flags(n);
  symmetricSweep(dimension, matrix, w1.data(), w2.data(), flags.data(), regularised);
}

void symmetricSweep(int dimension, double* matrix, const std::vector<int>& group,
                    const std::function<void(int, int)>& regularised) {
  const std::size_t n = dimension > 0 ? static_cast<std::size_t>(dimension) : 0;
  std::vector<double> w1(n), w2(n);
  std::vector<char> flags(n);
  sweep(dimension, matrix, w1.data(), w2.data(), flags.data(), group.size() >= n ? group.data() : nullptr,
        regularised);
}

void reportRegularised(int step, int pivot) {
  writeLine(UNITNR.LUERR, fmt::write("(' *** SR SYMIN8: MATRIX REGULARIZED IN STEP NO:',I5,'   PIVOT:',I5)",
                                     {static_cast<long long>(step), static_cast<long long>(pivot)}));
}

void SYMIN8(int dimension, double* q, double* h, double* g, char* flags, int& status) {
  symmetricSweep(dimension, q, h, g, flags, reportRegularised);
  status = 0;
}

void SYMIN8(int dimension, std::vector<double>& matrix, std::vector<int>& regularised) {
  regularised.clear();
  symmetricSweep(dimension, matrix.data(), [&regularised](int step, int pivot) {
    reportRegularised(step, pivot);
    regularised.push_back(pivot);
  });
}

void SYMIN8(int dimension, std::vector<double>& matrix) {
  const std::size_t n = dimension > 0 ? static_cast<std::size_t>(dimension) : 0;
  std::vector<double> w1(n), w2(n);
  std::vector<char> flags(n);
  int status = 0;
  SYMIN8(dimension, matrix.data(), w1.data(), w2.data(), flags.data(), status);
}

void IDXSRT(const double* numbers, int n, int* order) {
  constexpr double kLow = -1.7e38, kHigh = 1.7e38;
  std::vector<bool> taken(n > 0 ? static_cast<std::size_t>(n) : 0, false);
  double v = kLow;
  int m = 0;
  for (int pass = 0; pass < n; ++pass) {
    int pick = 0;
    double candidate = kHigh;
    for (int j = 1; j <= n; ++j) {
      const double x = numbers[j - 1];
      if (x < v) continue;
      if (x == v) {
        if (j > m) {
          pick = j;
          break;
        }
        continue;
      }
      if (x < candidate) {
        candidate = x;
        pick = j;
      }
    }
    if (pick == 0 || taken[static_cast<std::size_t>(pick - 1)]) {
      // Nothing left in range (numbers at the bounds, NaNs): the first index not
      // yet taken, so that ORDER stays a permutation.
      pick = 0;
      for (int j = 1; j <= n && pick == 0; ++j)
        if (!taken[static_cast<std::size_t>(j - 1)]) pick = j;
      order[pass] = pick;
      taken[static_cast<std::size_t>(pick - 1)] = true;
      continue;  // v and m stay: the numbers in range are all taken already
    }
    order[pass] = pick;
    taken[static_cast<std::size_t>(pick - 1)] = true;
    v = numbers[pick - 1];
    m = pick;
  }
}

std::vector<int> IDXSRT(const std::vector<double>& numbers) {
  std::vector<int> order(numbers.size());
  IDXSRT(numbers.data(), static_cast<int>(numbers.size()), order.data());
  return order;
}

int linCount(const std::string& fileOrKeyword, int skip) {
  std::string name;
  int irc = 1;
  // A file keyword of the program: its file; anything else is taken as a file name.
  if (hasFileRow(fileOrKeyword)) GTFLNA(0, fileOrKeyword, name, irc);
  if (irc != 0) {
    if (!inqFile(fileOrKeyword).exists) return 0;
    name = fileOrKeyword;
  }
  const int lu = UNITNR.LU999;
  int ios = 0;
  OPNFIL(lu, name, "OLD", "FORMATTED", "READONLY", "", ios);
  OPNERR(UNITNR.LUERR, lu, ios, name, "linCount");
  std::string line;
  int count = 0;
  bool ok = true;
  for (int i = 0; i < skip; ++i) ok = readLine(lu, line);
  if (ok) {
    while (readLine(lu, line) && !trimRight(line).empty()) ++count;
  }
  closeUnit(lu);
  return count;
}

}  // namespace tl
