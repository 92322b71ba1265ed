// Station coordinates: both record layouts, eccentricities and every message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "geodesy.h"
#include "getsta.h"
#include "modelsfixture.h"

using namespace tl;

namespace {

std::string datumFile() {
  return "GEODETIC DATUMS\n\nNAME                   PARAMETERS\n========\n"
         "WGS - 84         A   =  6378137.000 DX  =       0.0000 RX  =     0.0000\n"
         "                 1/F =  298.2572236 DY  =       0.0000 RY  =     0.0000\n"
         "                 SC-1=   0.0000D+00 DZ  =       0.0000 RZ  =     0.0000\n"
         "--------------------------------------------------------\n"
         "ED50             A   =  6378388.000 DX  =     -87.0000 RX  =     0.0000\n"
         "                 1/F =  297.0000000 DY  =     -98.0000 RY  =     0.0000\n"
         "                 SC-1=   0.0000D+00 DZ  =    -121.0000 RZ  =     0.0000\n";
}

std::string header(const std::string& datum, char kind = ' ') {
  char l3[128];
  std::snprintf(l3, sizeof l3, "LOCAL GEODETIC DATUM: %-16s  EPOCH:    %c\n", datum.c_str(), kind);
  return "STATION COORDINATES OF THE TEST NETWORK\n"
         "--------------------------------------\n" +
         std::string(l3) + "\nNUM  STATION NAME           X (M)          Y (M)          Z (M)\n\n";
}
std::string xyzRecord(int num, const char* name, double x, double y, double z) {
  char l[128];
  std::snprintf(l, sizeof l, "%3d  %-16s%15.4f%15.4f%15.4f\n", num, name, x, y, z);
  return l;
}
// (I3,2X,A16,2X,A1,I2,I3,F9.5,2X,A1,2I3,F9.5,F11.4)
std::string ellRecord(int num, const char* name, char slat, int dlat, int mlat, double sl, char slon, int dlon,
                      int mlon, double so, double h) {
  char l[160];
  std::snprintf(l, sizeof l, "%3d  %-16s  %c%2d%3d%9.5f  %c%3d%3d%9.5f%11.4f\n", num, name, slat, dlat, mlat, sl,
                slon, dlon, mlon, so, h);
  return l;
}
std::string eccHeader(const std::string& datum, char kind) {
  char l3[128];
  std::snprintf(l3, sizeof l3, "LOCAL GEODETIC DATUM: %-16s  OFFSETS:  %c\n", datum.c_str(), kind);
  return "ECCENTRICITIES\n------------\n" + std::string(l3) + "\nNUM  STATION\n---\n";
}
std::string eccRecord(int num, const char* point, const char* centre, double a, double b, double c) {
  char l[128];
  std::snprintf(l, sizeof l, "%3d  %-16s  %-16s%11.4f%11.4f%11.4f\n", num, point, centre, a, b, c);
  return l;
}

const double ZIMX = 4331297.0480, ZIMY = 567555.6400, ZIMZ = 4633133.7280;
const double WETX = 4075580.3200, WETY = 931853.9870, WETZ = 4801568.2490;

}  // namespace

class Getsta : public ModelsFileTest {
 protected:
  void files(const std::string& coord, const std::string& ecc = "") {
    std::vector<std::pair<std::string, std::string>> keys = {{"DATUM", file("DATUM.", datumFile())},
                                                             {"COORD", file("TEST.CRD", coord)}};
    if (!ecc.empty()) keys.push_back({"ECCENT", file("TEST.ECC", ecc)});
    keywords(keys);
  }
  StationCoordinates st;
};

TEST_F(Getsta, CartesianRecordsGiveCoordinatesAndEllipsoidalValues) {
  files(header("WGS - 84") + xyzRecord(1, "ZIMMERWALD", ZIMX, ZIMY, ZIMZ) +
        xyzRecord(2, "WETTZELL", WETX, WETY, WETZ));
  st.names = {"WETTZELL", "ZIMMERWALD"};
  ASSERT_EQ(0, run([&] { GETSTA(st); })) << out();
  EXPECT_EQ("", out());
  EXPECT_EQ("WGS - 84", st.datum);
  EXPECT_EQ(6378137.0, st.aell);
  ASSERT_EQ(2u, st.xyz.size());
  EXPECT_EQ((std::vector<int>{2, 1}), st.numbers);
  EXPECT_EQ((std::vector<int>{0, 1}), st.source);
  EXPECT_EQ(0, st.addedCentres);
  EXPECT_EQ(WETX, st.xyz[0][0]);
  EXPECT_EQ(ZIMZ, st.xyz[1][2]);
  // Zimmerwald's published position: 46.8771 N, 7.4653 E, 956.4 m; the
  // ellipsoidal values lead back to the record.
  EXPECT_NEAR(46.8771, st.ell[1][0] * 180 / M_PI, 1e-3);
  EXPECT_NEAR(7.4653, st.ell[1][1] * 180 / M_PI, 1e-3);
  EXPECT_NEAR(956.4, st.ell[1][2], 1.0);
  double back[3];
  ELLCAR(st.aell, st.bell, st.dxell, st.drell, st.scell, st.ell[1].data(), back);
  EXPECT_NEAR(ZIMX, back[0], 1e-6);
  EXPECT_NEAR(ZIMZ, back[2], 1e-6);
  EXPECT_EQ(0.0, st.ecc[0][0]);
  EXPECT_FALSE(unitOpen(UNITNR.LU999));
}

TEST_F(Getsta, EllipsoidalLayoutWhenColumn32IsNoPoint) {
  files(header("ED50") + ellRecord(7, "SOUTH", '-', 45, 30, 0.0, ' ', 10, 0, 36.0, 100.0) +
        ellRecord(8, "WEST", ' ', 1, 2, 3.0, '-', 4, 5, 6.0, -10.0));
  st.names = {"WEST", "SOUTH"};
  ASSERT_EQ(0, run([&] { GETSTA(st); })) << out();
  EXPECT_EQ((std::vector<int>{8, 7}), st.numbers);
  EXPECT_DOUBLE_EQ(-45.5, st.ell[1][0] * 57.29577951308232);
  EXPECT_DOUBLE_EQ(10.01, st.ell[1][1] * 57.29577951308232);
  EXPECT_EQ(100.0, st.ell[1][2]);
  EXPECT_NEAR(-(4 + 5 / 60.0 + 6 / 3600.0), st.ell[0][1] * 57.29577951308232, 1e-12);
  // Cartesian from the datum (with its shift): back again gives the record.
  double back[3];
  XYZELL(st.aell, st.bell, st.dxell, st.drell, st.scell, st.xyz[1].data(), back);
  EXPECT_NEAR(st.ell[1][0], back[0], 1e-11);
  EXPECT_NEAR(100.0, back[2], 1e-4);
  EXPECT_EQ(-87.0, st.dxell[0]);
}

TEST_F(Getsta, EccentricStationAddsItsCentre) {
  files(header("WGS - 84") + xyzRecord(1, "ZIMMERWALD", ZIMX, ZIMY, ZIMZ) + xyzRecord(2, "ZIMM ECC", 1, 2, 3),
        eccHeader("WGS - 84", 'G') + eccRecord(11, "ZIMM ECC", "ZIMMERWALD", 1.5, -2.25, 0.125));
  st.names = {"ZIMM ECC"};
  ASSERT_EQ(0, run([&] { GETSTA(st); })) << out();
  ASSERT_EQ(2u, st.names.size());
  EXPECT_EQ("ZIMMERWALD", st.names[1]);
  EXPECT_EQ(1, st.addedCentres);
  EXPECT_EQ((std::vector<int>{1, 1}), st.source);
  EXPECT_EQ((std::vector<int>{11, 1}), st.numbers);  // the eccentric station's record is not used
  EXPECT_DOUBLE_EQ(ZIMX + 1.5, st.xyz[0][0]);
  EXPECT_DOUBLE_EQ(ZIMY - 2.25, st.xyz[0][1]);
  EXPECT_DOUBLE_EQ(ZIMZ + 0.125, st.xyz[0][2]);
  EXPECT_EQ(-2.25, st.ecc[0][1]);
  EXPECT_EQ(0.0, st.ecc[1][0]);
  EXPECT_NEAR(st.ell[1][0], st.ell[0][0], 1e-6);
}

TEST_F(Getsta, NorthEastUpEccentricityRotatedAtTheCentre) {
  // Centre on the equator at longitude 0: north is the Z axis.
  files(header("WGS - 84") + ellRecord(3, "EQUATOR", ' ', 0, 0, 0.0, ' ', 0, 0, 0.0, 0.0),
        eccHeader("WGS - 84", ' ') + eccRecord(4, "ECC", "EQUATOR", 1, 0, 0) +
            eccRecord(5, "UP", "EQUATOR", 0, 0, 2));
  st.names = {"EQUATOR", "ECC", "UP"};
  ASSERT_EQ(0, run([&] { GETSTA(st); })) << out();
  EXPECT_EQ(0, st.addedCentres);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), st.source);
  EXPECT_NEAR(0.0, st.ecc[1][0], 1e-15);
  EXPECT_NEAR(0.0, st.ecc[1][1], 1e-15);
  EXPECT_NEAR(1.0, st.ecc[1][2], 1e-15);
  EXPECT_NEAR(6378137.0, st.xyz[0][0], 1e-6);
  EXPECT_NEAR(6378139.0, st.xyz[2][0], 1e-6);
  EXPECT_NEAR(2.0, st.ell[2][2], 1e-6);
}

TEST_F(Getsta, MessagesAndExitStatus) {
  const std::string coord = header("WGS - 84") + xyzRecord(1, "ZIMMERWALD", ZIMX, ZIMY, ZIMZ) +
                            xyzRecord(0, "", 0, 0, 0) + xyzRecord(2, "WETTZELL", WETX, WETY, WETZ);
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string ecc;
    int maxsta;
    std::string message;
  } cases[] = {
      {"requested twice: the second gets nothing", {"ZIMMERWALD", "ZIMMERWALD"}, "", 10,
       "\n *** SR GETSTA: COORDINATES NOT FOUND\n                STATION: ZIMMERWALD\n"},
      {"a blank name ends the records", {"WETTZELL", "NOWHERE"}, "", 10,
       "\n *** SR GETSTA: COORDINATES NOT FOUND\n                STATION: WETTZELL\n"
       "\n *** SR GETSTA: COORDINATES NOT FOUND\n                STATION: NOWHERE\n"},
      {"datums differ", {"ZIMMERWALD"}, eccHeader("ED50", ' ') + eccRecord(1, "A", "B", 0, 0, 0), 10,
       "\n *** SR GETSTA: INCOMPATIBLE LOCAL GEODETIC DATA\n                DATUM IN COORD. FILE: WGS - 84\n"
       "                DATUM IN ECCEN. FILE: ED50\n\n"},
      {"requested list beyond the maximum", {"A", "B", "C"}, "", 2,
       "\n *** SR GETSTA: TOO MANY STATIONS\n                NUMBER OF STATIONS >=   3\n"
       "                MAXIMUM NUMBER      :   2\n\n"},
      {"centre beyond the maximum", {"A", "B"}, eccHeader("WGS - 84", ' ') + eccRecord(1, "A", "ZIMMERWALD", 0, 0, 0),
       2, "\n *** SR GETSTA: TOO MANY STATIONS\n                NUMBER OF STATIONS >=   3\n"
          "                MAXIMUM NUMBER      :   2\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files(coord, c.ecc);
    clearOut();
    st = StationCoordinates();
    st.names = c.names;
    EXPECT_EQ(1, run([&] { GETSTA(st, c.maxsta); }));
    // A station not found is followed by the coordinate file that lacks it.
    std::string want = c.message;
    for (std::size_t at = want.find("STATION: "); at != std::string::npos; at = want.find("STATION: ", at + 1)) {
      const std::size_t end = want.find('\n', at) + 1;
      want.insert(end, "                KEYWORD   : COORD\n                FILE NAME : " + (dir / "TEST.CRD").string() +
                           "\n");
    }
    EXPECT_EQ(want, out());
  }
}

TEST_F(Getsta, MissingOrBadCoordinateFile) {
  keywords({{"DATUM", file("DATUM.", datumFile())}, {"COORD", (dir / "ABSENT.CRD").string()}});
  st.names = {"A"};
  EXPECT_EQ(1, run([&] { GETSTA(st); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED")) << out();
  EXPECT_FALSE(std::filesystem::exists(dir / "ABSENT.CRD"));  // opened read-only, never created

  files(header("WGS - 84") + xyzRecord(1, "ZIMMERWALD", ZIMX, ZIMY, ZIMZ) +
        "  2  WETTZELL        4075580.32O0000 931853.9870000 4801568.249000\n");
  clearOut();
  EXPECT_EQ(1, run([&] { GETSTA(st); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR GETSTA: ERROR READING COORDINATE FILE")) << out();
  EXPECT_NE(std::string::npos, out().find("                LINE      : 8\n")) << out();
}

// The file's last record without a line end, short of its last number, was cut: the
// run ends naming the file and line.  A whole record without a line end, and a file
// whose last line is blank, are read as they are.
TEST_F(Getsta, ALastRecordCutShortIsRefused) {
  const std::string zim = xyzRecord(1, "ZIMMERWALD", ZIMX, ZIMY, ZIMZ);
  const std::string wet = xyzRecord(2, "WETTZELL", WETX, WETY, WETZ);
  const std::string ell = ellRecord(2, "WETTZELL", ' ', 49, 8, 39.1160, ' ', 12, 52, 44.1190, 666.0);
  const struct {
    const char* what;
    std::string coord;
    bool cut;
  } cases[] = {
      {"whole, line end", header("WGS - 84") + zim + wet, false},
      {"whole, no line end", header("WGS - 84") + zim + wet.substr(0, wet.size() - 1), false},
      {"Z cut to 4801568.2", header("WGS - 84") + zim + wet.substr(0, wet.size() - 4), true},
      {"cut after the name", header("WGS - 84") + zim + wet.substr(0, 21), true},
      {"height cut to 66", header("WGS - 84") + ellRecord(1, "ZIMMERWALD", ' ', 46, 52, 37.5400, ' ', 7, 27,
                                                          56.4100, 956.0) +
                               ell.substr(0, ell.size() - 5),
       true},
  };
  for (const auto& c : cases) {
    files(c.coord);
    st = StationCoordinates();
    st.names = {"ZIMMERWALD", "WETTZELL"};
    clearOut();
    EXPECT_EQ(c.cut ? 1 : 0, run([&] { GETSTA(st); })) << c.what << "\n" << out();
    if (c.cut) {
      EXPECT_NE(std::string::npos, out().find(" *** SR GETSTA: THE COORDINATE FILE ENDS INSIDE A RECORD")) << out();
      EXPECT_NE(std::string::npos, out().find("                LINE      : 8\n")) << out();
    } else {
      EXPECT_NEAR(WETZ, st.xyz[1][2], 1e-4) << c.what;
    }
  }
}
