#include "fuzzentries.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "attitude.h"
#include "constants.h"
#include "diffeq.h"
#include "exitrc.h"
#include "fmt.h"
#include "getsta.h"
#include "gravity.h"
#include "bngobs.h"
#include "framestate.h"
#include "jplephem.h"
#include "keys.h"
#include "nbodix.h"
#include "obsrea.h"
#include "pole.h"
#include "precnut.h"
#include "rdftkx.h"
#include "rdldyx.h"
#include "rdpre.h"
#include "readacc.h"
#include "satinfo.h"
#include "taborbit.h"
#include "tides.h"
#include "unitnr.h"
#include "units.h"

namespace fs = std::filesystem;

namespace tlfuzz {

namespace {

void removeScratch() {
  std::error_code ec;
  fs::remove_all(scratchDir(), ec);
}

std::string inScratch(const std::string& name) { return (fs::path(scratchDir()) / name).string(); }

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Empties the scratch folder (files written by the previous input).
void clearScratch() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(scratchDir(), ec)) fs::remove_all(entry.path(), ec);
}

// A fresh framework (keyword reader, units, unit block) with the console captured;
// the input file TEST.INP of the scratch folder holds the keyword KEY naming FILE.
struct Run {
  std::ostringstream console;
  std::istringstream keyboard;

  void fresh(const std::string& inputFile) {
    tl::resetFrameState();
    tl::fillUnitNumbers();
    tl::setCommandLine(std::vector<std::string>{inputFile});
    tl::FileUnits::instance().setConsole(&keyboard, &console);
  }
  void keyword(const std::string& key, const std::string& file) {
    const std::string input = inScratch("TEST.INP");
    std::ofstream(input, std::ios::trunc) << key << " 1  \"" << file << "\"\n";
    fresh(input);
  }
  int run(const std::function<void()>& body) { return tl::runProgram(body); }
  // Outcome of the run; FILE (when given) must still hold the input's bytes.
  Outcome done(int status, const std::string& file = std::string(), const std::uint8_t* data = nullptr,
               std::size_t size = 0) {
    Outcome o;
    o.status = status;
    o.messages = console.str();
    if (!file.empty()) {
      std::ifstream f(file, std::ios::binary);
      const std::string now((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      o.inputUntouched = now == std::string(reinterpret_cast<const char*>(data), size);
    }
    tl::resetFrameState();
    clearScratch();
    return o;
  }
};

// File names of a program stay in the working directory: no separator, no
// named reference (which could bring one in through ENVIRONMENT).
bool staysInScratch(const std::vector<std::string>& keywords) {
  for (const std::string& key : keywords) {
    std::vector<std::string> values;
    int irc = 1;
    tl::READKEYS(key, values, irc);
    for (const std::string& v : values)
      if (v.find_first_of("/\\$") != std::string::npos) return false;
  }
  return true;
}

// Changes the working directory for one call and back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDirectory() {
    std::error_code ec;
    fs::current_path(old_, ec);
  }

 private:
  fs::path old_;
};

// Opens the existing FILE read-only on UNIT, as a caller of a record reader does.
bool openExisting(int unit, const std::string& file) {
  tl::OpenSpec in;
  in.status = "OLD";
  in.readonly = true;
  return tl::FileUnits::instance().open(unit, file, in) == 0;
}

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Writes the input into the scratch folder under NAME; returns its path.
std::string take(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = inScratch(name);
  writeFile(path, data, size);
  return path;
}

// The geodetic-datum file (WGS 84 only) in the scratch folder; returns its path.
std::string datumFile() {
  const std::string datum = inScratch("DATUM.");
  std::ofstream(datum, std::ios::trunc)
      << "GEODETIC DATUMS\n\nNAME                   PARAMETERS\n========\n"
         "WGS - 84         A   =  6378137.000 DX  =       0.0000 RX  =     0.0000\n"
         "                 1/F =  298.2572236 DY  =       0.0000 RY  =     0.0000\n"
         "                 SC-1=   0.0000D+00 DZ  =       0.0000 RZ  =     0.0000\n";
  return datum;
}

// The constants a program sets before reading its options.
void programConstants() {
  tl::CONSTS.reset();
  tl::CONSTS.PI = 4.0 * std::atan(1.0);
  tl::CONSTS.GM = 3.986004418e14;
  tl::CONSTS.AE = 6378136.3;
  tl::CONSTS.DATE = "14-DEC-26";
  tl::CONSTS.TIME = "20:00";
}

double headerDouble(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  double v = 0;
  if (offset + sizeof v <= size) std::memcpy(&v, data + offset, sizeof v);
  return v;
}

}  // namespace

const std::string& scratchDir() {
  // Never destroyed: the exit handler that removes the folder still needs the name.
  static const std::string* dir = [] {
    fs::path p = fs::temp_directory_path() / ("tl_fuzz_" + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(p);
    auto* name = new std::string(p.string());
    std::atexit(removeScratch);
    return name;
  }();
  return *dir;
}

Outcome keysEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string input = inScratch("KEYS.INP");
  writeFile(input, data, size);
  r.fresh(input);
  return r.done(r.run([] {
    std::vector<std::string> names, values;
    int irc = 1;
    tl::READKEYS("*", names, irc);
    for (const std::string& name : names) {
      tl::READKEYS(name, values, irc);
      tl::KEYEXI(name);
    }
    tl::READKEYS("", values, irc);
  }));
}

Outcome diffeqEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  WorkingDirectory cwd(scratchDir());
  writeFile(inScratch("DIFFEQ.INP"), data, size);
  r.fresh("DIFFEQ.INP");
  bool inside = false;
  r.run([&] { inside = staysInScratch({"RESULT", "SYSOUT", "SYSERR", "SYSINP", "ENVIRONMENT"}); });
  if (!inside) {
    Outcome o = r.done(0);
    o.skipped = true;
    return o;
  }
  r.fresh("DIFFEQ.INP");
  const int status = r.run(tl::DIFFEQ);
  return r.done(status, inScratch("DIFFEQ.INP"), data, size);
}

Outcome gravityEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("POTCOE.DAT", data, size);
  r.keyword("POTCOE", file);
  const int status = r.run([&] {
    int ndeg = 0;
    std::string title;
    double gm = 0, ae = 0;
    std::vector<double> c, s;
    tl::GETPOT(20, 51544.5, ndeg, title, gm, ae, c, s);
  });
  return r.done(status, file, data, size);
}

Outcome jplEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("JPL.EPH", data, size);
  r.keyword("JPLEPH", file);
  tl::jplState().reset();
  tl::jplState().recordLength = 6608;
  // Epochs from the header: its start, middle and end, and J2000.0.
  const double first = headerDouble(data, size, 2652), last = headerDouble(data, size, 2660);
  const double epochs[] = {first, 0.5 * first + 0.5 * last, last, 2451545.0};
  const int status = r.run([&] {
    double rrd[6];
    for (double jd : epochs) {
      tl::JEPEPH(jd, 10, 3, rrd);
      tl::JEPEPH(jd, 5, 12, rrd);
      tl::JEPEPH(jd, 14, 0, rrd);
    }
  });
  tl::jplState().reset();
  return r.done(status);
}

Outcome poleEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("POLE.DAT", data, size);
  r.keyword("POLE", file);
  tl::poleState().reset();
  // Each epoch in its own run: a failed look-up ends that run only.
  int status = 0;
  for (double t : {44239.0, 51544.5, 58849.75}) {
    status |= r.run([&] {
      double x, y, u, g, tcpo[2], deps[2], dpsi[2];
      tl::POLVAL(t, 1, x, y, u, g);
      tl::GETCPO(t, tcpo, deps, dpsi);
    });
  }
  tl::poleState().reset();
  return r.done(status);
}

Outcome precorbEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("ORBIT.PRE", data, size);
  r.fresh("");
  const int status = r.run([&] {
    tl::PreciseOrbitHeader h;
    tl::RDPREH(file, 20, h);
    // Epochs until the end of the file (each reads at least one line).
    for (int icorr = 1, eof = 0; eof == 0;) {
      tl::PreciseOrbitEpoch e;
      tl::RDPREI(20, h.ifrmat, icorr, h.nsat, h.satnum.data(), e, eof);
    }
  });
  return r.done(status, file, data, size);
}

Outcome taborbitEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("ORBIT.TAB", data, size);
  r.fresh("");
  tl::RdtfilState::instance().reset();
  const int status = r.run([&] {
    tl::OpenSpec work;
    work.form = tl::UnitForm::Unformatted;
    if (!openExisting(12, file)) return;
    if (tl::FileUnits::instance().open(tl::UNITNR.LUWORK, inScratch("TAB.AUX"), work) != 0) return;
    int found = 0;
    double spacing = 0, tlast = 0;
    long nrec = 0;
    std::vector<int> svns;
    std::string title;
    tl::RDTFIL(12, 1, 1, -1e7, 1e7, found, spacing, svns, title, tlast, nrec);
  });
  tl::RdtfilState::instance().reset();
  return r.done(status);
}

Outcome stationsEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("STATIONS.CRD", data, size), datum = datumFile();
  const std::string input = inScratch("TEST.INP");
  std::ofstream(input, std::ios::trunc) << "COORD 1 \"" << file << "\"\nDATUM 1 \"" << datum << "\"\n";
  r.fresh(input);
  const int status = r.run([&] {
    tl::StationCoordinates st;
    st.names = {"ZIMMERWALD", "WETTZELL"};
    tl::GETSTA(st);
  });
  return r.done(status, file, data, size);
}

Outcome observationsEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("OBS.DAT", data, size);
  r.fresh("");
  // The file through each record reader in turn, record by record to its end.
  using Reader = void (*)(int, int, tl::RawObservation&, int&);
  int status = 0;
  for (Reader reader : {Reader(tl::RDMPC), Reader(tl::RDNEO), Reader(tl::RDOLD)}) {
    status |= r.run([&] {
      if (!openExisting(12, file)) return;
      int irc = 0;
      for (int i = 1; irc == 0 && i <= tl::FITKEP_MAXOBS; ++i) {
        tl::RawObservation obs;
        reader(12, i, obs, irc);
      }
    });
  }
  return r.done(status, file, data, size);
}

Outcome etutEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("ET-UT.DAT", data, size);
  r.keyword("ET-UT", file);
  tl::bngobsState().reset();
  // Epochs before, inside and after any table, and far beyond it.
  const int status = r.run([&] {
    for (double t : {-1e7, 15020.0, 44239.0, 51544.5, 60000.0, 1e7}) tl::ETUTF(t);
  });
  tl::bngobsState().reset();
  return r.done(status);
}

Outcome satinfoEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("SATELLIT.DAT", data, size);
  r.keyword("SATELL", file);
  tl::satInfoCache().reset();
  const int status = r.run([&] {
    tl::t_satfil satfil;
    tl::RDSATFIL(file, satfil);
    int nsat = 0;
    std::vector<int> svns, blocks, flags;
    std::vector<double> masses;
    std::vector<std::array<double, 3>> rpr;
    std::vector<std::array<double, 2>> windows;
    std::string model;
    tl::GTSATR(100, nsat, svns, blocks, masses, rpr, flags, windows, model);
  });
  tl::satInfoCache().reset();
  return r.done(status);
}

Outcome attitudeEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("ATTIT.DAT", data, size);
  r.keyword("ATTIT", file);
  tl::ReadattState::instance().reset();
  const int status = r.run([&] {
    double a[3][3];
    int irc = 0;
    for (int mode = 0; mode < 3; ++mode) {
      double epoch = 51544.5;
      tl::READATT(mode, mode, epoch, a, irc);
    }
  });
  tl::ReadattState::instance().reset();
  return r.done(status);
}

Outcome tidesEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("OTIDES.DAT", data, size);
  r.keyword("OTIDES", file);
  tl::OtidesState::instance().reset();
  const int status = r.run([&] {
    const int nmax = 20;
    std::vector<double> dc(tl::otidesIndex(nmax, nmax) + 1), ds(dc.size());
    double d[6], f[5];
    tl::TIDARG(51544.5, 1.0, d, f);
    tl::OTIDES(nmax, 0.0, d, dc.data(), ds.data());
  });
  tl::OtidesState::instance().reset();
  return r.done(status);
}

Outcome fmtEntry(const std::uint8_t* data, std::size_t size) {
  // First line: a layout; the further lines: records.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::string layout, line;
  std::getline(in, layout);
  std::vector<std::string> records;
  while (std::getline(in, line)) records.push_back(line);
  Outcome o;
  auto attempt = [&o](const std::function<void()>& f) {
    try {
      f();
    } catch (const std::invalid_argument& e) {
      o.messages += std::string(e.what()) + "\n";
    }
  };
  attempt([&] { tl::fmt::writeRecords(layout, tl::fmt::Values(12, -3.75, "text", 1e300, -7, 0.5)); });
  attempt([&] {
    double x = 0;
    int i = 0;
    std::string s;
    tl::fmt::readRecords(layout, records, {&x, &i, &s});
  });
  // Number fields of every kind on each record.
  for (const std::string& rec : records) {
    double x = 0;
    long long n = 0;
    std::string s;
    for (const char* l : {"(F20.5)", "(E25.15)", "(D12.4)", "(F8.0)", "(2X,F10.3)"})
      attempt([&] { tl::fmt::read(l, rec, {&x}); });
    for (const char* l : {"(I12)", "(I5,1X,I3)"}) attempt([&] { tl::fmt::read(l, rec, {&n, &n}); });
    attempt([&] { tl::fmt::read("(A10,F10.2)", rec, {&s, &x}); });
  }
  return o;
}

Outcome accelerometerEntry(const std::uint8_t* data, std::size_t size) {
  Run r;
  const std::string file = take("ACC.DAT", data, size);
  r.fresh("");
  const int status = r.run([&] {
    tl::AccelerometerData acc(file);
    double a[6] = {0, 0, 0, 0, 0, 0};
    int st = 0;
    acc.READACC(51544.5, a, st);
    // Epochs around the reference epoch, forwards and backwards through the records.
    const double t0 = acc.referenceEpoch();
    for (double dt : {-1.0, 0.0, 1e-4, 0.01, 0.5, 1.0, 10.0, 0.02, 0.0, -1e-9, 1e9}) {
      acc.READACC(t0 + dt, a, st);
      const double scl[3] = {1, 1, 1}, off[3] = {0, 0, 0}, x[6] = {7e6, 0, 0, 0, 7.5e3, 0};
      double f[3] = {0, 0, 0};
      if (st == 0) tl::accelerometerAcceleration(t0 + dt, a, scl, off, x, f);
    }
  });
  return r.done(status, file, data, size);
}

namespace {

// A program's input file NAME through its option reader READ, with the program's constants set.
Outcome optionsRun(const char* name, const std::uint8_t* data, std::size_t size, const std::function<void()>& read) {
  Run r;
  const std::string input = take(name, data, size);
  r.fresh(input);
  programConstants();
  const int status = r.run(read);
  tl::CONSTS.reset();
  return r.done(status, input, data, size);
}

}  // namespace

Outcome lowdynoptsEntry(const std::uint8_t* data, std::size_t size) {
  return optionsRun("LOWDYN.INP", data, size, [] {
    tl::LowdynOptions opt;
    // C20 of a standard field: the options alone, no gravity-field file.
    tl::RDLDYX(opt, [](double) { return -4.84165371736e-4; });
  });
}

Outcome fitkepoptsEntry(const std::uint8_t* data, std::size_t size) {
  const Outcome o = optionsRun("FITKEP.INP", data, size, [] {
    tl::FitkepOptions opt;
    tl::RDFTKX(opt);
  });
  tl::fitkepPlanets().reset();
  return o;
}

Outcome nbodixoptsEntry(const std::uint8_t* data, std::size_t size) {
  return optionsRun("NBODIX.INP", data, size, [] {
    tl::NbodixOptions opt;
    tl::RDNBDX(opt);
  });
}

Outcome angleobsEntry(const std::uint8_t* data, std::size_t size) {
  // The observation file up to the line "#ELEAPR", the a-priori elements after it.
  const std::string text(reinterpret_cast<const char*>(data), size), marker = "#ELEAPR\n";
  const std::size_t at = text.find(marker);
  const std::string obs = text.substr(0, at), ele = at == std::string::npos ? "" : text.substr(at + marker.size());
  Run r;
  const std::string obsFile = inScratch("ANGLES.OBS"), eleFile = inScratch("ELEAPR.ELE");
  std::ofstream(obsFile, std::ios::binary | std::ios::trunc) << obs;
  std::ofstream(eleFile, std::ios::binary | std::ios::trunc) << ele;
  // Station coordinates and a pole file of five days from MJD 51544.
  const std::string coord = inScratch("STATIONS.CRD"), pole = inScratch("POLE.DAT"), datum = datumFile();
  std::ofstream(coord, std::ios::trunc)
      << "COORDINATES\n-----\nLOCAL GEODETIC DATUM: WGS - 84            \n\nNUM  STATION\n\n"
         "  1  ZIMMERWALD         4331297.0480    567555.6400   4633133.7280\n";
  {
    std::ofstream p(pole, std::ios::trunc);
    p << "TEST POLE FILE\n----\nCELESTIAL POLE OFFSETS:NO        " << std::string(36, ' ')
      << "NO        \n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n";
    for (int d = 1; d <= 5; ++d)
      p << "2000  1  " << d << "  0  0  0.10000  0.30000  0.350000  13. C04  0.00010 0.00010 0.000010\n";
  }
  const std::string input = inScratch("TEST.INP");
  std::ofstream(input, std::ios::trunc) << "OBSFIL 1 \"" << obsFile << "\"\nELEAPR 1 \"" << eleFile
                                        << "\"\nCOORD 1 \"" << coord << "\"\nDATUM 1 \"" << datum
                                        << "\"\nPOLE 1 \"" << pole << "\"\n";
  r.fresh(input);
  programConstants();
  tl::poleState().reset();
  tl::precnutState().reset();
  const int status = r.run([] {
    tl::AngleData d;
    tl::OBSREA(tl::OBSREA_MAXEPO, d);
  });
  tl::poleState().reset();
  tl::precnutState().reset();
  tl::CONSTS.reset();
  const bool untouched = readAll(obsFile) == obs && readAll(eleFile) == ele;
  Outcome o = r.done(status);
  o.inputUntouched = untouched;
  return o;
}

}  // namespace tlfuzz
