/*
 * Writes the listings of an orbit determination to the program output through Fortran-style
 * formats: an arc's header, its fit after the last iteration with its shadow passes, the stacked
 * geopotential coefficients, the screening of its last iteration and the run summary. Each
 * function writes only from its arguments, and stackedListing also from the normal-equation
 * solution that setnor() holds after the stack. fixedField serves the RMS columns, so an RMS too
 * large for its field is widened instead of turned into asterisks.
 */
#include "arclisting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "adjust.h"
#include "fmt.h"
#include "lowdynput.h"
#include "obsrea.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

void arcHeader(int svn, int iarc, double start, double end, int nobs, int niter) {
  put(UNITNR.LUOUT, "(//' SATELLITE ',I3,'    ARC          =',I10/17X,' FROM (MJD)   =',F10.3/17X,' TO (MJD)     =',"
                    "F10.3/17X,' # OBS-EPOCHS =',I10/17X,' # ITERATIONS =',I10/' ',41('-'))",
      {svn, iarc, start, end, nobs, niter});
}

// Fortran-style output fills an overflowing field with asterisks, so the width grows by one until
// none remain or 40 is passed. Example: 12345.678 in F7.2 gives seven asterisks, and F8.2 gives
// 12345.68.
std::string fixedField(double v, int w, int d) {
  std::string text = fmt::write("(F" + std::to_string(w) + "." + std::to_string(d) + ")", {v});
  for (int wide = w + 1; text.find('*') != std::string::npos && wide <= 40; ++wide)
    text = fmt::write("(F" + std::to_string(wide) + "." + std::to_string(d) + ")", {v});
  return text;
}

void arcListing(int mode, int svn, const SetnorSolution& s, double beta, const ArcOrbit& orbit) {
  const int lu = UNITNR.LUOUT;
  // Mode 3 fits angles, so the RMS, in radians, is listed in arcseconds and marked with a quote;
  // the other modes list metres.
  if (mode == 3)
    put(lu, "(/' SAT ',I3,' :',' RMS=',A,'\" ',' # OBS =',I5,' # PARMS =',I3,' BETA=',F7.2,' GRAD')",
        {svn, fixedField(s.rms * ARCSEC_PER_RADIAN, 7, 2), s.nobs, s.npar, beta});
  else
    put(lu, "(/' SAT ',I3,' :',' RMS=',A,' M',' # OBS =',I5,' # PARMS =',I3,' BETA=',F7.2,' GRAD')",
        {svn, fixedField(s.rms, 7, 2), s.nobs, s.npar, beta});
  // What the RMS counts: the adjustment's RMS of unit weight over the observed values
  // and the pseudo-observations together; the residual file RESIDU holds the
  // observations' residuals before that adjustment.
  put(lu, "(9X,'RMS OF UNIT WEIGHT OF THE LAST ADJUSTMENT OVER # OBS =',I6,1X,A,' +',I6,' PULSE',"
          "' PSEUDO-OBSERVATIONS +',I6,' COEFFICIENT CONSTRAINTS')",
      {s.nobsObserved, mode == 3 ? "ANGLES" : "COORDINATES", s.nobsPulses, s.nobsConstraints});
  // Entries and exits are counted apart: rows pair them by index up to the shorter list, and a
  // difference in the counts is only warned about.
  const int nent = static_cast<int>(orbit.shadowEntry.size()), next = static_cast<int>(orbit.shadowExit.size());
  if (nent > 0) {
    put(lu, "(//' NUMBER OF SHADOW PASSES =',I3/' ',28('-')/'       ENTRY           EXIT','        DURATION (MIN)'/)",
        {nent});
    // The duration is the difference in days times 1440, so 0.025 days lists as 36.000 minutes.
    for (int k = 0; k < std::min(nent, next); ++k)
      put(lu, "(2F16.7,F14.3)",
          {orbit.shadowEntry[k], orbit.shadowExit[k], (orbit.shadowExit[k] - orbit.shadowEntry[k]) * 1440.0});
  }
  if (nent != next) put(lu, "(//' *** WARNING: NSHENT NE NSHEXT:',2I3//)", {nent, next});
}

void stackedListing(const LcqArc& arc, const GravityField& field) {
  const int lu = UNITNR.LUOUT;
  const std::vector<std::array<double, 2>>& geosol = setnor().geosol();
  std::size_t k = 0;
  for (const ParDesc& d : arc.pardsc) {
    // Only parameters with d[0] 3 and d[3] 16 (cosine) or 17 (sine) are listed. K counts them in
    // order, so the Kth one listed is matched to the Kth row of geosol, and a row beyond its end
    // is taken as 0, 0.
    if (d[0] != 3 || (d[3] != 16 && d[3] != 17)) continue;
    if (k == 0)
      put(lu, "(//' STACKED GEOPOTENTIAL COEFFICIENTS'/33('*')/' SAT  COS/SIN  DEG  ORD   APRIORI*10^6  ',"
              "'IMPROVE*10^6  VALUE*10^6    RMS*10^6'/)",
          {});
    const double apriori = aprioriCoefficient(&field, d);
    const std::array<double, 2> sol = k < geosol.size() ? geosol[k] : std::array<double, 2>{0.0, 0.0};
    // No arc stacked (every arc's RMS above 0.1), or a coefficient the stack leaves
    // undetermined: named, not listed as 0 +- 0.
    const char* reason = !setnor().stack().exists ? "NO ARC STACKED (EVERY ARC RMS ABOVE 0.1)"
                         : setnor().geoDetermined(k) ? nullptr
                                                     : "NOT DETERMINED BY THE STACK";
    ++k;
    put(lu, "('  99  ',A,I3,2X,I3,A)",
        {d[3] == 16 ? "COS-TERM " : "SIN-TERM ", d[4], d[6], coefficientValues(apriori, sol[0], sol[1], reason)});
  }
}

void screeningReport(int svn, int iarc, const SetnorSolution& s) {
  // With nothing screened there is no report. The share line always goes to the listing; a message
  // goes to LUERR for any rejection, and to LUOUT as well only above MAXSHARE. Example: 60 of 1000
  // (6.0 %) goes to both with the warning, while 30 of 1000 goes to LUERR only.
  if (s.screened <= 0) return;
  const double share = static_cast<double>(s.rejected) / s.screened;
  put(UNITNR.LUOUT, "(9X,'SCREENING (SCREEN_OBS 1):',I6,' OF',I6,' OBSERVATIONS REJECTED (',F5.1,' %)')",
      {s.rejected, s.screened, share * 100.0});
  if (s.rejected == 0) return;
  const bool many = share > MAXSHARE;
  for (const int lu : {UNITNR.LUERR, UNITNR.LUOUT}) {
    if (lu == UNITNR.LUOUT && !many) continue;
    put(lu, "(/' ### PGM LOWDYN: ARC',I4,' OF SATELLITE',I4,': THE SCREENING REJECTED',I6,' OF',I6,"
            "' OBSERVATIONS (',F5.1,' %)')",
        {iarc, svn, s.rejected, s.screened, share * 100.0});
    if (many)
      put(lu, "(17X,'MORE THAN',F4.0,' % OF THE OBSERVATIONS: THE DATA OR THE A-PRIORI ORBIT ARE AT FAULT'/"
              "17X,'(THE REJECTED ONES ARE LISTED IN THE PROGRAM OUTPUT, ''obstyp,t,res,rms='')')",
          {MAXSHARE * 100.0});
    writeLine(lu, "");
  }
}

void summaryListing(const std::vector<SummaryRow>& rows) {
  const int luout = UNITNR.LUOUT;
  put(luout, "(//' SUMMARY OF RUN'/' ',14('*')/'   SAT   ARC   NOBS   NPAR   RMS(CM)    BETA    NODE   SHAD'/)", {});
  // The RMS is held in metres and listed in centimetres in a widened F9.1 field; an arc with a
  // shadow entry is marked with an asterisk.
  for (const SummaryRow& r : rows)
    put(luout, "(2I6,2I7,1X,A,2F8.1,6X,A1)",
        {r.svn, r.arc, r.nobs, r.npar, fixedField(r.rms * 100.0, 9, 1), r.beta, r.node, r.shadow ? "*" : " "});
}

}  // namespace tl
