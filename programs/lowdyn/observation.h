// The observations of LOWDYN as one record each: what was observed, when, how well and
// where it came from.  Sorting, taking a repeated epoch once and dropping work on the
// whole record, so that every field travels with its observation.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tl {

// One observation.
struct Observation {
  double epoch = 0;                   // MJD, GPS time
  std::array<double, 3> value{};      // position (m; inertial J2000.0), position difference
                                      // (m; type 2) or (right ascension, declination, 0) (rad)
  std::array<double, 3> station{};    // angles: observer position (m); else 0
  double sigma = 1;                   // relative to the a-priori sigma RMS_APRIORI
  double length = 0;                  // type 2: the difference's time span (s); else 0
  int type = 1;                       // 1 position (or direction), 2 position difference
  int source = -1;                    // index of its file in the run's file list (-1: none)
  double fileEpoch = 0;               // its epoch as its file gives it (MJD in the
                                      // file's time system)
  long line = 0;                      // its line in its file (0: not kept)
  int satellite = 0;                  // satellite number
};

// The observations of one satellite, in ascending order of epoch once collected.
struct SatObservations {
  int svn = 1;
  std::vector<Observation> obs;
  std::string sensor;  // PPD file: the sensor whose positions the file holds (blank: centre of mass)

  std::size_t size() const { return obs.size(); }
  // The epochs (MJD), in the order of OBS.
  std::vector<double> epochs() const;
  // The types (1, 2), in the order of OBS.
  std::vector<int> types() const;
};

// The observations OBS in ascending order of epoch; observations of one epoch keep
// their order (their files' order).
void sortByEpoch(std::vector<Observation>& obs);

// An observation that repeats the epoch (within SAME, days), type and length of the
// one kept before it taken out (sorted observations: the first file's is kept).
// Returns the number taken out.
std::size_t dropRepeatedEpochs(std::vector<Observation>& obs, double same);

// The observations whose flag in DROP (one per observation, in the order of OBS) is
// set taken out; the others keep their order.
void dropObservations(std::vector<Observation>& obs, const std::vector<char>& drop);

// The files the observations of a run come from: their keyword, names, the last digit
// of their coordinates and their declared time systems.
struct ObservationFiles {
  std::string keyword;
  std::vector<std::string> names;
  double resolution = 0;                 // m
  std::vector<std::string> timeSystems;  // per file: its declared time system (precise files)
  // The name of the file of OB; "" when it has none.
  std::string name(const Observation& ob) const;
  // The time system of the file of OB; "" when it declares none.
  std::string timeSystem(const Observation& ob) const;
};

}  // namespace tl
