// Precise orbit file writer.
#include "precorb.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "calendar.h"
#include "datetext.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "satnum.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

// The 1e-10 day added first moves an epoch that floating-point arithmetic left just below a whole
// 0.1 ms onto it, and floor keeps the day correct for negative epochs. The fraction is counted in
// 864e6 steps of 0.1 ms per day, so 0.5 gives 432e6 steps and stays 0.5.
PrecEpoch precEpoch(double epoch) {
  PrecEpoch e;
  const double t = epoch + 1.0e-10;
  double mjd = std::floor(t);  // the day of the epoch also before MJD 0
  double frac = std::round((t - mjd) * 864.0e6) / 864.0e6;
  // A fraction that rounds to a whole day is midnight of the next day.
  if (frac >= 1.0) {
    // Example: a fraction of 0.99999999995 is 863999999.957 steps, which rounds to 864e6 = 1.0, so
    // the epoch becomes 00:00:00 of MJD + 1.
    mjd += 1.0;
    frac = 0.0;
  }
  e.mjd = static_cast<int>(mjd);
  e.fraction = frac;
  double day = 0.0;
  // Only the whole MJD is passed here; the time of day is taken from FRAC alone.
  MJDDAT(mjd, e.year, e.month, day);
  e.day = static_cast<int>(day);
  char sign = ' ';
  // The day fraction is split into hour, minute and second; the sign character is filled but not
  // used.
  RADGMS(3, frac, sign, e.hour, e.minute, e.second);
  return e;
}

namespace {

// Indent of the continuation lines of the error messages, below the " *** SR " line.
const std::string kBlank17(17, ' ');

void writeRecords(int lfn, const std::vector<std::string>& recs) {
  for (const auto& r : recs) writeLine(lfn, r);
}

// One layout can produce several records (each '/' in a layout starts a new one), and each record
// is written as its own line.
void writeFmt(int lfn, const char* layout, const fmt::Values& values) {
  writeRecords(lfn, fmt::writeRecords(layout, values));
}

// Writes the message to the error unit and ends the run through EXITRC(2); callers depend on it
// never returning.
[[noreturn]] void tooMany(const char* routine, int nsat, const std::string& name) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, std::string(" *** SR ") + routine + " : NUMBER OF SAT. (NSAT) > MAXIMUM");
  writeLine(lu, kBlank17 + "NUMBER OF SATELLITES : " + fmt::write("(I3)", {nsat}));
  writeLine(lu, kBlank17 + "MAXIMUM NUMBER OF SAT. ALLOWED : " + fmt::write("(I3)", {PREC_MAXSAT}));
  writeLine(lu, kBlank17 + "FILE NAME: " + name);
  writeLine(lu, "");
  EXITRC(2);
}

[[noreturn]] void badLayout(const char* routine, int ifrmat, const std::string& name, int lfn) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, std::string(" *** SR ") + routine + " : FORMAT IFRMAT=" + fmt::write("(I4)", {ifrmat}) +
                    " IS NOT SUPPORTED");
  writeLine(lu, kBlank17 + "FILE NAME : " + name);
  writeLine(lu, kBlank17 + "FILE UNIT : " + fmt::write("(I6)", {lfn}));
  writeLine(lu, "");
  EXITRC(2);
}

// Numbers within the system and system characters of the list (blank
// characters for a list of system G only).
void splitNumbers(int nsat, const int* satnum, std::vector<int>& num, std::vector<char>& chr) {
  // A negative NSAT is treated as zero, which gives empty vectors and skips SVN2TYP.
  num.assign(std::max(nsat, 0), 0);
  chr.assign(std::max(nsat, 0), ' ');
  if (nsat > 0) SVN2TYP(nsat, satnum, num.data(), chr.data());
}

// Single-character string for the A1 fields.
std::string one(char c) { return std::string(1, c); }

}  // namespace

// The file is opened before the checks, so a rejected NSAT or IFRMAT stops the run after the file
// has been created.
void WTPREH(const std::string& FILNAM, int LFN, int IFRMAT, int NSAT, const int* SATNUM,
            const int* ACCURA, double TFIRST, int NEPO, double DTTAB, const std::string TITLE[4],
            const std::string& DATDES, const std::string& COOSYS, const std::string& ORBTYP,
            std::string& AGENCY, const std::string& TIMSYS, double BASPOS, double BASCLK) {
  int ios = 0;
  OPNFIL(LFN, FILNAM, "UNKNOWN", "FORMATTED", "", "", ios);
  OPNERR(UNITNR.LUERR, LFN, ios, FILNAM, "WTPREH");
  if (NSAT > PREC_MAXSAT) tooMany("WTPREH", NSAT, trimRight(FILNAM));
  if (IFRMAT < 0 || IFRMAT > 5) badLayout("WTPREH", IFRMAT, trimRight(FILNAM), LFN);

  const PrecEpoch e = precEpoch(TFIRST);
  std::vector<int> num;
  std::vector<char> chr;
  splitNumbers(NSAT, SATNUM, num, chr);
  // The clamped count drives the loops, while the raw NSAT is what gets printed in the count
  // fields.
  const int nsat = std::max(NSAT, 0);
  const std::string orb1 = padTo(ORBTYP, 1), agency3 = padTo(AGENCY, 3), coo2 = padTo(COOSYS, 2);

  if (IFRMAT <= 1) {
    // GPS week of the decomposed epoch (the compact layouts print the week only).
    double sow = 0.0;
    int week = 0;
    MJDWEEK(e.mjd + e.fraction, sow, week);
    // The compact layouts have room for 34 satellite numbers: slots past the list hold 0, and
    // satellites after the 34th do not appear in the header.
    std::vector<int> slot(34, 0);
    for (int i = 0; i < std::min(nsat, 34); ++i) slot[i] = num[i];
    if (IFRMAT == 0) {
      writeFmt(LFN, "(1X,'#  ',I4,4I3,1X,F10.7,1X,I6,1X,A1,1X,A3)",
               {e.year, e.month, e.day, e.hour, e.minute, e.second, NEPO, orb1, agency3});
      writeFmt(LFN, "(1X,'## ',F14.7,3X,I5,3X,F15.14)", {DTTAB, e.mjd, e.fraction});
      // The Values start with NSAT, followed by the first 17 slots; the second line takes slots 17
      // to 33, the coordinate system and the week.
      fmt::Values v3(NSAT);
      for (int i = 0; i < 17; ++i) v3.add(slot[i]);
      writeFmt(LFN, "(1X,'+  ',I3,3X,17I2)", v3);
      fmt::Values v4;
      for (int i = 17; i < 34; ++i) v4.add(slot[i]);
      v4.add(coo2);
      v4.add(week);
      writeFmt(LFN, "(1X,'++ ',17I2,A2,I4)", v4);
    } else {
      writeFmt(LFN, "(1X,'#  ',I4,4I3,1X,F10.7,1X,F14.7,1X,I5,1X,F15.14,1X,I6,A1,1X,A3)",
               {e.year, e.month, e.day, e.hour, e.minute, e.second, DTTAB, e.mjd, e.fraction, NEPO,
                orb1, agency3});
      // Layout 1 puts NSAT and all 34 slots on one record.
      fmt::Values v2(NSAT);
      for (int i = 0; i < 34; ++i) v2.add(slot[i]);
      v2.add(coo2);
      v2.add(week);
      writeFmt(LFN, "(1X,'+ ',I2,1X,34I2,A2,I4)", v2);
    }
    return;
  }

  // SP3 layouts.
  const bool sp3c = (IFRMAT >= 4);
  // These two SVNSYS results pick the file-system character and, for the a/b layouts, the version
  // letter and the time-system text.
  const bool several = nsat > 0 && SVNSYS(10, nsat, SATNUM);
  const bool anyG = nsat > 0 && SVNSYS(0, nsat, SATNUM);
  char version = 'c', fileSys = 'G';
  std::string timeSys = TIMSYS;
  if (sp3c) {
    if (several) {
      fileSys = 'M';
    } else if (nsat > 0) {
      // A list from a single system takes the character of its first satellite, with blank meaning
      // G; an empty list keeps 'G'.
      fileSys = (chr[0] == ' ') ? 'G' : chr[0];
    }
    // The agency is right-justified in its four characters (in the caller's variable too).
    std::string a = trimRight(AGENCY).substr(0, 4);
    // Example: "ABC" becomes " ABC"; a name longer than four characters is cut to its first four.
    AGENCY = std::string(4 - a.size(), ' ') + a;
  } else {
    // For versions a and b the time-system field is the placeholder "ccc"; it becomes "GPS" only
    // for a mixed list that includes G satellites.
    timeSys = "ccc";
    if (several) {
      version = 'b';
      fileSys = 'M';
      if (anyG) timeSys = "GPS";
    } else if (nsat == 0 || chr[0] == ' ' || chr[0] == 'G') {
      version = 'a';
      fileSys = 'c';
    } else {
      version = 'b';
      fileSys = chr[0];
    }
  }

  double sow = 0.0;
  int week = 0;
  MJDWEEK(e.mjd + e.fraction, sow, week);
  // Seconds are rounded to 0.1 ms as the fraction is. A value such as 604799.99996 rounds to
  // 604800.0, which becomes second 0 of the next week.
  sow = std::round(sow * 1.0e4) / 1.0e4;
  if (sow >= 604800.0) {
    sow -= 604800.0;
    ++week;
  }

  // An even code (2 or 4) writes 'P' and an odd code (3 or 5) writes 'V' in the second column.
  writeFmt(LFN, "('#',2A1,I4,4(1X,I2),1X,F11.8,1X,I7,1X,A5,1X,A5,1X,A3,1X,A4)",
           {one(version), std::string((IFRMAT % 2 == 0) ? "P" : "V"), e.year, e.month, e.day, e.hour,
            e.minute, e.second, NEPO, padTo(DATDES, 5), padTo(COOSYS, 5), padTo(ORBTYP, 3),
            padTo(AGENCY, 4)});
  writeFmt(LFN, "('##',1X,I4,1X,F15.8,1X,F14.8,1X,I5,1X,F15.13)", {week, sow, DTTAB, e.mjd, e.fraction});

  // Satellite slots.
  for (int line = 0; line < 5; ++line) {
    fmt::Values v;
    if (line == 0) v.add(NSAT);
    for (int s = 17 * line; s < 17 * line + 17; ++s) {
      // SP3-c slots are three-character strings such as "G05" (system character plus a zero-padded
      // two-digit number); unused slots are "  0".
      if (sp3c) {
        if (s < nsat) {
          const char c = (chr[s] == ' ') ? 'G' : chr[s];
          v.add(one(c) + fmt::write("(I2.2)", {num[s]}));
        } else {
          v.add(std::string("  0"));
        }
      } else {
        // Versions a and b write the system character as it is (possibly blank) followed by an I2
        // number.
        v.add(one(s < nsat ? chr[s] : ' '));
        v.add(s < nsat ? num[s] : 0);
      }
    }
    const char* layout = sp3c ? (line == 0 ? "('+ ',2X,I2,3X,17A3)" : "('+ ',7X,17A3)")
                              : (line == 0 ? "('+ ',2X,I2,3X,17(A1,I2))" : "('+ ',7X,17(A1,I2))");
    writeFmt(LFN, layout, v);
  }
  for (int line = 0; line < 5; ++line) {
    fmt::Values v;
    // A null ACCURA, like any slot past the list, writes accuracy code 0.
    for (int s = 17 * line; s < 17 * line + 17; ++s) v.add(s < nsat && ACCURA ? ACCURA[s] : 0);
    writeFmt(LFN, "('++',7X,17I3)", v);
  }
  // Only SP3-c puts values into the %f line (BASPOS and BASCLK); all other fields are fixed
  // placeholder text.
  if (sp3c) {
    writeFmt(LFN,
             "('%c',1X,A1,' ',' cc',' ',A3,' ccc',4(' cccc'),4(' ccccc'),/,"
             "'%c',2(' cc'),2(' ccc'),4(' cccc'),4(' ccccc'),/,"
             "'%f',1X,F10.7,1X,F12.9,'  0.00000000000','  0.000000000000000',/,"
             "'%f','  0.0000000','  0.000000000','  0.00000000000','  0.000000000000000',/,"
             "'%i',4(4X,'0'),4(6X,'0'),9X,'0',/,'%i',4(4X,'0'),4(6X,'0'),9X,'0')",
             {one(fileSys), padTo(timeSys, 3), BASPOS, BASCLK});
  } else {
    writeFmt(LFN,
             "('%',A1,2(' cc'),' ',A3,' ccc',4(' cccc'),4(' ccccc'),/,"
             "'%c',2(' cc'),2(' ccc'),4(' cccc'),4(' ccccc'),/,"
             "2('%f','  0.0000000','  0.000000000','  0.00000000000','  0.000000000000000',/),"
             "'%i',4(4X,'0'),4(6X,'0'),9X,'0',/,'%i',4(4X,'0'),4(6X,'0'),9X,'0')",
             {one(fileSys), padTo(timeSys, 3)});
  }
  // The four comment lines are padded to 57 characters each.
  writeFmt(LFN, "(3('/* ',A57,/),'/* ',A57)",
           {padTo(TITLE[0], 57), padTo(TITLE[1], 57), padTo(TITLE[2], 57), padTo(TITLE[3], 57)});
}

namespace {

// Rounded value capped at CAP (a NaN counts as too large).
long long capRound(double x, long long cap) {
  // The test is written so that a NaN fails it. Large negative values are clamped to -1e15 so that
  // llround stays inside long long. Example: 12345.6 with a cap of 9999 gives 9999.
  if (!(x <= static_cast<double>(cap))) return cap;
  if (x < -1.0e15) x = -1.0e15;
  return std::llround(x);
}

// Correlation coefficient times 1e7, truncated toward zero, within +-9999999.
long long corrField(double c) {
  // Examples: 0.12345678 gives 1234567.8, truncated to 1234567; -1.5 is clamped to -9999999; a NaN
  // is written as 0.
  double x = c * 1.0e7;
  if (std::isnan(x)) x = 0.0;
  x = std::max(-9999999.0, std::min(9999999.0, x));
  return static_cast<long long>(std::trunc(x));
}

// An SP3-c 'P' or 'V' record: accuracy codes 0 are written as blanks and the
// record ends at its last non-blank character.
std::string sp3cRecord(char type, char sys, int number, const double v[3], double clock,
                       const int acc[4], const char* flags) {
  // Columns: 1-4 type, system and number, then four F14.6 fields up to column 60, then the x, y, z
  // codes at columns 62, 65, 68 and the clock code at 71-73, followed by the optional flags.
  fmt::Values vals(one(type), one(sys), number, v[0], v[1], v[2], clock, acc[0], acc[1], acc[2], acc[3]);
  std::string layout = "(A1,A1,I2.2,3F14.6,F14.6,3(1X,I2),1X,I3";
  if (flags) {
    layout += ",1X,2A1,2X,2A1)";
    for (int j = 0; j < 4; ++j) vals.add(one(flags[j] ? flags[j] : ' '));
  } else {
    layout += ")";
  }
  std::string rec = fmt::write(layout, vals);
  static const int first[4] = {62, 65, 68, 71}, width[4] = {2, 2, 2, 3};
  for (int j = 0; j < 4; ++j)
    if (acc[j] == 0) rec.replace(first[j] - 1, width[j], std::string(width[j], ' '));
  // Because trailing blanks are trimmed, a record without flags and with zero codes ends at the
  // clock field.
  return trimRight(rec);
}

std::string correlationRecord(const char* tag, const double sdev[4], double f, double fclk,
                              const double corr[6]) {
  fmt::Values v{std::string(tag)};
  // A null SDEV or CORR writes zeros. With the EP factor of 1e3, a sigma of 0.0042 m becomes 4.2,
  // written as 4.
  for (int j = 0; j < 3; ++j) v.add(capRound(sdev ? sdev[j] * f : 0.0, 9999));
  v.add(capRound(sdev ? sdev[3] * fclk : 0.0, 9999999));
  for (int j = 0; j < 6; ++j) v.add(corrField(corr ? corr[j] : 0.0));
  return fmt::write("(A2,1X,3(1X,I4),1X,I7,6(1X,I8))", v);
}

}  // namespace

void WTPREI(int LFN, int IFRMAT, const int IWRTE[2], int NSAT, const int* SATNUM, double TEPO,
            double* POS, double* VEL, double* DTSATC, double* DDTSAT, int* ACCPOS, int* ACCVEL,
            const char* EVTFLG, const double* SDEVP, const double* SDEVV, const double* CORRP,
            const double* CORRV, int& IRC) {
  IRC = 0;
  // The file name is used only in the error messages of the two checks below.
  const std::string name = padTo(FileUnits::instance().fileName(LFN), 40);
  if (NSAT > PREC_MAXSAT) tooMany("WTPREI", NSAT, name);
  if (IFRMAT < 0 || IFRMAT > 5) badLayout("WTPREI", IFRMAT, name, LFN);

  const PrecEpoch e = precEpoch(TEPO);
  if (IFRMAT <= 1) {
    // The compact layouts start with a blank and give seconds as F10.7; the SP3 layouts use F11.8.
    writeFmt(LFN, "(1X,'*  ',I4,4(1X,I2),1X,F10.7)", {e.year, e.month, e.day, e.hour, e.minute, e.second});
  } else {
    writeFmt(LFN, "('*  ',I4,4(1X,I2),1X,F11.8)", {e.year, e.month, e.day, e.hour, e.minute, e.second});
  }

  std::vector<int> num;
  std::vector<char> chr;
  splitNumbers(NSAT, SATNUM, num, chr);
  const bool withVel = (IFRMAT % 2 == 1);
  const bool sp3c = (IFRMAT >= 4);
  const double missing = 999999.999999;

  // All conversions below overwrite the caller's arrays, so each epoch's arrays must be passed
  // only once; a second call would scale them again.
  for (int i = 0; i < NSAT; ++i) {
    double* p = POS + 3 * i;
    double vz[3] = {0.0, 0.0, 0.0};
    // A null VEL is replaced by zeros for this satellite.
    double* v = VEL ? VEL + 3 * i : vz;
    double clkLocal = missing, rateLocal = missing;
    // A null clock array points to the local missing markers, which stay at 999999.999999 because
    // they are never scaled.
    double& clk = DTSATC ? DTSATC[i] : clkLocal;
    double& rate = DDTSAT ? DDTSAT[i] : rateLocal;
    // Unit changes: metres to km; m/s times 10 gives dm/s; a clock of 0.000012 s becomes 12.0
    // microseconds.
    for (int j = 0; j < 3; ++j) p[j] *= 0.001;
    if (withVel)
      for (int j = 0; j < 3; ++j) v[j] *= 10.0;
    if (clk < 999999.0) clk *= 1.0e6;
    // Clock rates are written in layouts 3 and 5 only, so only there are they converted.
    if ((IFRMAT == 3 || IFRMAT == 5) && rate < 999999.0) rate *= 1.0e10;

    if (IFRMAT == 0) {
      writeFmt(LFN, "(' SV',I2,3(1X,F12.5))", {num[i], p[0], p[1], p[2]});
      continue;
    }
    if (IFRMAT == 1) {
      writeFmt(LFN, "(' SV',I2,3(1X,F12.5),3(1X,F11.8))", {num[i], p[0], p[1], p[2], v[0], v[1], v[2]});
      continue;
    }
    if (!sp3c) {
      // Versions a and b write the system character unchanged, blank included, and have no
      // accuracy or flag fields.
      writeFmt(LFN, "('P',A1,I2,3F14.6,F14.6)", {one(chr[i]), num[i], p[0], p[1], p[2], clk});
      if (withVel)
        writeFmt(LFN, "('V',A1,I2,3F14.6,F14.6)", {one(chr[i]), num[i], v[0], v[1], v[2], rate});
      continue;
    }
    // In SP3-c a blank system character is written as 'G'.
    const char sys = (chr[i] == ' ') ? 'G' : chr[i];
    int accp[4] = {0, 0, 0, 0}, accv[4] = {0, 0, 0, 0};
    // The 999 cap is written back into the caller's arrays; a null array leaves code 0, which
    // sp3cRecord writes as blanks.
    for (int j = 0; j < 4; ++j) {
      if (ACCPOS) {
        ACCPOS[4 * i + j] = std::min(ACCPOS[4 * i + j], 999);
        accp[j] = ACCPOS[4 * i + j];
      }
      if (ACCVEL) {
        ACCVEL[4 * i + j] = std::min(ACCVEL[4 * i + j], 999);
        accv[j] = ACCVEL[4 * i + j];
      }
    }
    // With no EVTFLG the P record still gets its flag columns, filled with blanks.
    static const char blanks[4] = {' ', ' ', ' ', ' '};
    writeLine(LFN, sp3cRecord('P', sys, num[i], p, clk, accp, EVTFLG ? EVTFLG + 4 * i : blanks));
    // Correlation records follow their P or V record, and only when the matching IWRTE entry is 1;
    // a null IWRTE writes none.
    if (IWRTE && IWRTE[0] == 1)
      writeLine(LFN, correlationRecord("EP", SDEVP ? SDEVP + 4 * i : nullptr, 1.0e3, 1.0e12,
                                       CORRP ? CORRP + 6 * i : nullptr));
    if (withVel) {
      // V records carry no flag columns.
      writeLine(LFN, sp3cRecord('V', sys, num[i], v, rate, accv, nullptr));
      if (IWRTE && IWRTE[1] == 1)
        writeLine(LFN, correlationRecord("EV", SDEVV ? SDEVV + 4 * i : nullptr, 1.0e7, 1.0e16,
                                         CORRV ? CORRV + 6 * i : nullptr));
    }
  }
}

}  // namespace tl
