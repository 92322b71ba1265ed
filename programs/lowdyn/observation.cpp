#include "observation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tl {

std::vector<double> SatObservations::epochs() const {
  std::vector<double> t;
  t.reserve(obs.size());
  for (const Observation& ob : obs) t.push_back(ob.epoch);
  return t;
}

std::vector<int> SatObservations::types() const {
  std::vector<int> t;
  t.reserve(obs.size());
  for (const Observation& ob : obs) t.push_back(ob.type);
  return t;
}

void sortByEpoch(std::vector<Observation>& obs) {
  std::stable_sort(obs.begin(), obs.end(), [](const Observation& a, const Observation& b) { return a.epoch < b.epoch; });
}

std::size_t dropRepeatedEpochs(std::vector<Observation>& obs, double same) {
  // Each observation is compared with the last one kept (the first of its epoch).
  std::vector<Observation> kept;
  kept.reserve(obs.size());
  for (Observation& ob : obs) {
    if (!kept.empty() && std::fabs(ob.epoch - kept.back().epoch) < same && ob.type == kept.back().type &&
        ob.length == kept.back().length)
      continue;
    kept.push_back(std::move(ob));
  }
  const std::size_t dropped = obs.size() - kept.size();
  obs.swap(kept);
  return dropped;
}

void dropObservations(std::vector<Observation>& obs, const std::vector<char>& drop) {
  std::vector<Observation> kept;
  kept.reserve(obs.size());
  for (std::size_t i = 0; i < obs.size(); ++i)
    if (!(i < drop.size() && drop[i] != 0)) kept.push_back(std::move(obs[i]));
  obs.swap(kept);
}

std::string ObservationFiles::name(const Observation& ob) const {
  return ob.source >= 0 && ob.source < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(ob.source)]
                                                                        : std::string();
}

std::string ObservationFiles::timeSystem(const Observation& ob) const {
  return ob.source >= 0 && ob.source < static_cast<int>(timeSystems.size())
             ? timeSystems[static_cast<std::size_t>(ob.source)]
             : std::string();
}

}  // namespace tl
