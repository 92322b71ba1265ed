// The refusal of a LOWDYN run on option values, and the number texts of its messages.
#include "ldyrefusal.h"

#include <cmath>
#include <cstdio>

#include "constants.h"
#include "exitrc.h"
#include "keys.h"
#include "rdldyx.h"

namespace tl::ldyrefusal {

double periodSeconds(double a) { return 2.0 * CONSTS.PI * std::sqrt(a * a * a / CONSTS.GM); }

std::string number(double x, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  return buf;
}

std::string downTo(double x, int decimals) {
  const double s = std::pow(10.0, decimals);
  return number(std::floor(x * s) / s, decimals);
}

void refuse(const std::string& keyword, const std::vector<std::string>& reason, const std::string& limitLabel,
            const std::string& limit) {
  lowdynOptionTable().reportRule(keyword, firstKeyValue(keyword), limitLabel + limit, reason);
  EXITRC(2);
}

}  // namespace tl::ldyrefusal
