// Replay of the fuzz targets' seed corpora and of the shared reproducers of bad
// input: every input ends quickly with a message and an exit status (or is read
// correctly), without a sanitizer report, and the input file stays as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzzentries.h"
#include "testdata.h"

namespace {

using Entry = tlfuzz::Outcome (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* name;  // folder of the seed corpus
  Entry entry;
};
const Target kTargets[] = {
    {"keys", tlfuzz::keysEntry},         {"diffeq", tlfuzz::diffeqEntry},
    {"gravity", tlfuzz::gravityEntry},   {"jpl", tlfuzz::jplEntry},           {"pole", tlfuzz::poleEntry},
    {"precorb", tlfuzz::precorbEntry},   {"taborbit", tlfuzz::taborbitEntry}, {"satinfo", tlfuzz::satinfoEntry},
    {"attitude", tlfuzz::attitudeEntry}, {"stations", tlfuzz::stationsEntry},
    {"observations", tlfuzz::observationsEntry}, {"tides", tlfuzz::tidesEntry},
    {"fmt", tlfuzz::fmtEntry},
    {"accelerometer", tlfuzz::accelerometerEntry}, {"lowdynopts", tlfuzz::lowdynoptsEntry},
    {"etut", tlfuzz::etutEntry},{"fitkepopts", tlfuzz::fitkepoptsEntry},       {"nbodixopts", tlfuzz::nbodixoptsEntry},
    {"angleobs", tlfuzz::angleobsEntry},
};

// Seconds an input may take (the sanitizers slow the build down about tenfold).
#ifdef TL_SANITIZED_BUILD
constexpr double kLimit = 10.0;
#else
constexpr double kLimit = 1.0;
#endif

std::string bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Timed {
  tlfuzz::Outcome outcome;
  double seconds = 0;
};

Timed feed(Entry entry, const std::string& data) {
  const auto start = std::chrono::steady_clock::now();
  Timed t;
  t.outcome = entry(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return t;
}

TEST(FuzzReplay, SeedCorporaEndQuicklyWithTheirInputIntact) {
  int inputs = 0;
  for (const Target& target : kTargets) {
    const std::filesystem::path dir = std::filesystem::path(TL_FUZZ_CORPUS) / target.name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
      const Timed t = feed(target.entry, bytes(file.path().string()));
      EXPECT_LT(t.seconds, kLimit) << file.path();
      EXPECT_TRUE(t.outcome.inputUntouched) << file.path();
      EXPECT_FALSE(t.outcome.skipped) << file.path();
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0);
}

// Seeds of the kinds that once overflowed, hung or destroyed a file, and files
// that are read correctly.
TEST(FuzzReplay, SeedsEndWithTheirMessageOrAreRead) {
  const struct {
    const char* file;  // below the corpus folder
    Entry entry;
    int status;
    const char* message;  // part of the messages ("" for none at all)
  } cases[] = {
      {"keys/count_beyond_file.inp", tlfuzz::keysEntry, 1, " *** SR ALCERR: ALLOCATION OF AN ARRAY FAILED"},
      {"diffeq/points_beyond_limit.inp", tlfuzz::diffeqEntry, 1,
       "The value for keyword \"POINTS_TABULAR\" exceeds the range."},
      {"diffeq/error_q_beyond_limit.inp", tlfuzz::diffeqEntry, 1,
       "The value for keyword \"ERROR_Q\" exceeds the range."},
      {"diffeq/result_is_input.inp", tlfuzz::diffeqEntry, 1,
       " *** SR CKRUNF: A RESULT FILE IS A FILE THAT THE RUN READS"},
      {"diffeq/cos.inp", tlfuzz::diffeqEntry, 0, "TEST OF NUMERICAL INTEGRATION"},
      {"jpl/pointer_table_overflow.eph", tlfuzz::jplEntry, 1,
       " *** SR JEOPEN: POINTER TABLE OUTSIDE THE LIMITS OF THE READER"},
      {"jpl/record_span_absurd.eph", tlfuzz::jplEntry, 1, " *** SR JEOPEN: INVALID HEADER OF THE JPL EPHEMERIS"},
      {"jpl/two_records.eph", tlfuzz::jplEntry, 0, ""},
      {"gravity/egm.dat", tlfuzz::gravityEntry, 0, ""},
      {"gravity/eigen.dat", tlfuzz::gravityEntry, 0, ""},
      {"precorb/sp3c_velocities.sp3", tlfuzz::precorbEntry, 0, ""},
      {"precorb/sp3a_positions.sp3", tlfuzz::precorbEntry, 0, ""},
      {"stations/cartesian.crd", tlfuzz::stationsEntry, 0, ""},
      {"stations/ellipsoidal.crd", tlfuzz::stationsEntry, 0, ""},
      {"taborbit/one_satellite.tab", tlfuzz::taborbitEntry, 0, ""},
      // Epochs beyond any window: read, with the window warnings.
      {"taborbit/month_beyond_int.tab", tlfuzz::taborbitEntry, 0,
       " *** SR RDTFIL: LAST REQ. TIME LOWER THAN FIRST TAB. EPOCH"},
      {"taborbit/year_int_min.tab", tlfuzz::taborbitEntry, 0,
       " *** SR RDTFIL: START TIME GREATER THAN LAST TAB. EPOCH"},
      {"fmt/nested_repeats.txt", tlfuzz::fmtEntry, 0, "repeat counts too large"},
      {"accelerometer/three_records.dat", tlfuzz::accelerometerEntry, 0, ""},
      {"accelerometer/wrong_frame.dat", tlfuzz::accelerometerEntry, 0,
       "*** SR READACC: THE ACCELERATIONS ARE STORED IN THE WRONG SYSTEM: "},
      {"accelerometer/bad_record.dat", tlfuzz::accelerometerEntry, 1,
       " *** SR READACC: ERROR READING AN ACCELEROMETER RECORD"},
      {"lowdynopts/bad_integer.inp", tlfuzz::lowdynoptsEntry, 1, " *** SR RDLDYX: An integer string is expected for keyword \"YEAR\""},
      {"fitkepopts/satellite.inp", tlfuzz::fitkepoptsEntry, 0, ""},
      {"etut/table.dat", tlfuzz::etutEntry, 0, "ET EXTRAPOLATED"},
      {"etut/exponent.dat", tlfuzz::etutEntry, 1, " *** SR ETUTF: UNREADABLE RECORD IN THE ET-UT FILE"},
      {"fitkepopts/bad_integer.inp", tlfuzz::fitkepoptsEntry, 1,
       " *** SR RDFTKX: An integer string is expected for keyword \"INC_OBLATE\""},
      {"fitkepopts/integer_beyond_int.inp", tlfuzz::fitkepoptsEntry, 1,
       " *** SR RDFTKX: An integer string is expected for keyword \"INC_OBLATE\""},
      // A step of 0 is refused, also where the step check would raise a small step.
      {"nbodixopts/step_zero.inp", tlfuzz::nbodixoptsEntry, 1,
       " *** SR RDNBDX: The value for keyword \"INITIAL_STEP\" exceeds the range."},
      {"nbodixopts/test_body.inp", tlfuzz::nbodixoptsEntry, 0, " NEWTON-EULER EQUATIONS USED"},
      {"angleobs/two_observations.txt", tlfuzz::angleobsEntry, 0, " A Priori Elements"},
      {"angleobs/short_elements.txt", tlfuzz::angleobsEntry, 1, " *** SR OBSREA: ERROR READING FILE"},
      {"angleobs/epoch_beyond_calendar.txt", tlfuzz::angleobsEntry, 1, " *** SR BNGOBS: ERROR READING FILE"},
  };
  for (const auto& c : cases) {
    const Timed t = feed(c.entry, bytes(std::string(TL_FUZZ_CORPUS) + "/" + c.file));
    EXPECT_EQ(t.outcome.status, c.status) << c.file << "\n" << t.outcome.messages;
    if (*c.message) {
      EXPECT_NE(t.outcome.messages.find(c.message), std::string::npos) << c.file << "\n" << t.outcome.messages;
    } else {
      EXPECT_EQ(t.outcome.messages, "") << c.file;
    }
    EXPECT_TRUE(t.outcome.inputUntouched) << c.file;
  }
}

// The shared reproducers, read in place: each ends with its message and status.
TEST(FuzzReplay, SharedReproducersEndWithAMessage) {
  TL_SHARED_FILE_OR_SKIP(readme, "bad-input/README.md");
  const struct {
    const char* file;
    Entry entry;
    int status;           // exit status of the run
    const char* message;  // part of the messages
  } cases[] = {
      {"readkeys_count.inp", tlfuzz::keysEntry, 1,
       " *** SR ALCERR: ALLOCATION OF AN ARRAY FAILED\n                VARIABLE NAME : keys(ikey)%value"},
      {"diffeq_bessel_pointer_overflow.inp", tlfuzz::diffeqEntry, 1,
       " *** SR RDDFQR: The value for keyword \"BESSEL_POINTER\" exceeds the range."},
      {"diffeq_error_t0_intmin.inp", tlfuzz::diffeqEntry, 1,
       " *** SR RDDFQR: The value for keyword \"ERROR_T0\" exceeds the range."},
      {"diffeq_error_q_intmin.inp", tlfuzz::diffeqEntry, 1,
       " *** SR RDDFQR: The value for keyword \"ERROR_Q\" exceeds the range."},
      {"diffeq_error_q_huge.inp", tlfuzz::diffeqEntry, 1,
       " *** SR RDDFQR: The value for keyword \"ERROR_Q\" exceeds the range."},
      {"diffeq_points_huge.inp", tlfuzz::diffeqEntry, 1,
       " *** SR RDDFQR: The value for keyword \"POINTS_TABULAR\" exceeds the range."},
      {"diffeq_result_is_input.inp", tlfuzz::diffeqEntry, 1,
       " *** SR CKRUNF: A RESULT FILE IS A FILE THAT THE RUN READS"},
      {"jpl_pointer_overflow.eph", tlfuzz::jplEntry, 1,
       " *** SR JEOPEN: POINTER TABLE OUTSIDE THE LIMITS OF THE READER"},
      {"jpl_record_index_cast.eph", tlfuzz::jplEntry, 1, " *** SR JEOPEN: INVALID HEADER OF THE JPL EPHEMERIS"},
      {"jpl_record_offset_overflow.eph", tlfuzz::jplEntry, 1,
       " *** SR JEOPEN: INVALID HEADER OF THE JPL EPHEMERIS"},
      {"taborbit_month_overflow.tab", tlfuzz::taborbitEntry, 1, " *** I/O ERROR: END OF FILE IN A NUMBER LIST (LINE 4)"},
      {"taborbit_year_overflow.tab", tlfuzz::taborbitEntry, 1, " *** I/O ERROR: END OF FILE IN A NUMBER LIST (LINE 4)"},
      {"fmt_nested_repeat.txt", tlfuzz::fmtEntry, 0, "repeat counts too large"},
  };
  for (const auto& c : cases) {
    const std::string path = tltest::sharedDataFile(std::string("bad-input/") + c.file);
    ASSERT_FALSE(path.empty()) << c.file;
    const std::string before = bytes(path);
    const Timed t = feed(c.entry, before);
    EXPECT_LT(t.seconds, kLimit) << c.file;
    EXPECT_EQ(t.outcome.status, c.status) << c.file << "\n" << t.outcome.messages;
    EXPECT_NE(t.outcome.messages.find(c.message), std::string::npos) << c.file << "\n" << t.outcome.messages;
    EXPECT_TRUE(t.outcome.inputUntouched) << c.file;
    EXPECT_FALSE(t.outcome.skipped) << c.file;
    EXPECT_EQ(bytes(path), before) << c.file;
  }
}

// A DIFFEQ input naming a file outside the scratch folder is not run.
TEST(FuzzReplay, ProgramsWriteOnlyInTheScratchFolder) {
  const std::string outside = "RESULT 1 \"../escape.res\"\nPROBLEM_TYP 1 \"COS\"\n";
  const Timed t = feed(tlfuzz::diffeqEntry, outside);
  EXPECT_TRUE(t.outcome.skipped);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(tlfuzz::scratchDir()) / ".." / "escape.res"));
}

}  // namespace
