#include "improvementlisting.h"

#include "files.h"
#include "fitkepio.h"
#include "fitkepres.h"
#include "fmt.h"
#include "unitnr.h"

namespace tl {

namespace {
constexpr double kDeg = 360.0 / 6.283185307179586476925;
// The epoch of osculation of a minor planet's elements, MJD in dynamical time.
const char* const kOsculationEpoch = "(' EPOCH OF OSCULATION (MJD, TT):',F20.9/)";

// The element block with P (and A) in the format PFORMAT; A carries a deviation when
// ADEV.
std::string elementLayout(const std::string& pFormat, bool aDev) {
  const std::string aFormat = "F20" + pFormat.substr(3);
  return "(' P    =',F20" + pFormat.substr(3) + ",' +/-',F20" + pFormat.substr(3) + ",1X,A4/' A    =',F20" +
         pFormat.substr(3) + (aDev ? ",' +/-'," + aFormat : std::string()) +
         ",1X,A4/' E    =',F20.10,' +/-',F20.10/' I    =',F20.7,' +/-',F20.7,' (DEG)'/"
         "' NODE =',F20.7,' +/-',F20.7,' (DEG)'/' PER  =',F20.7,' +/-',F20.7,' (DEG)'/"
         "' TPER =',F20.7,' +/-',F20.7,1X,A4)";
}

fmt::Values elementValues(const ImprovementReport& r, const ListedShape& s) {
  const std::string len = r.planet ? "AU  " : "M   ", time = r.planet ? "DAYS" : "SEC ";
  fmt::Values v(r.p, r.sd[0], len, s.a);
  if (r.aDeviation) v.add(r.sdA);
  v.add(len), v.add(s.e), v.add(s.eSd), v.add(r.xi * kDeg), v.add(r.sd[2]), v.add(r.xnode * kDeg), v.add(r.sd[3]);
  v.add(r.per * kDeg), v.add(r.sd[4]), v.add(r.tper), v.add(r.sd[5]), v.add(time);
  return v;
}

void writeListing(const ImprovementReport& r, const FitkepObservations& OBS) {
  const int lu = UNITNR.LUOUT;
  const std::string time = r.planet ? "DAYS" : "SEC ";
  fitkepWrite(lu, "(//A80/' ',76('-'))", {r.title});
  const std::string head = " ORBIT DETERMINATION " + r.heading;
  fitkepWrite(lu, "(//'" + head + "'/' " + std::string(head.size() - 1, '-') +
                      "'/' # OBS         =',I4/' RMS           =',F10.2,' \"'/' TIME INTERVAL =',F12.3,1X,A4/"
                      "' # ITERATIONS  =',I4/)",
              {r.nused / 2, r.rms, fitkepTimeSpan(OBS), time, r.iterations});
  // Iterations that stalled at the computation's noise, far below the deviations: how
  // far below is said, as the deviations listed are the fit's uncertainty.
  if (r.noiseRatio > 0.0) {
    writeLine(lu, " CONVERGED AT THE NOISE OF THE " + r.noise + ":");
    writeLine(lu, " THE LAST CORRECTIONS (AT MOST " + fitkepRatioText(r.noiseRatio) +
                      " TIMES THEIR STANDARD DEVIATIONS)");
    writeLine(lu, " NO LONGER DECREASE FROM ONE ITERATION TO THE NEXT");
    writeLine(lu, "");
  }
  // A minor planet's elements osculate at the epoch of the first boundary observation
  // (dynamical time): the listing states it, as the element file does.
  if (r.planet) fitkepWrite(lu, kOsculationEpoch, {r.T0});
  if (r.parabola) {
    fitkepWriteElements(lu,
                        "(' P    =',D20.10,' +/-',D20.10,1X,A4/' I    =',F20.7,' +/-',F20.7,' (DEG)'/"
                        "' NODE =',F20.7,' +/-',F20.7,' (DEG)'/' PER  =',F20.7,' +/-',F20.7,' (DEG)'/"
                        "' TPER =',F20.7,' +/-',F20.7,1X,A4)",
                        {r.p, r.sd[0], std::string(r.planet ? "AU  " : "M   "), r.xi * kDeg, r.sd[2], r.xnode * kDeg, r.sd[3],
                         r.per * kDeg, r.sd[4], r.tper, r.sd[5], time},
                        r.withoutDeviation);
  } else {
    fitkepWriteElements(lu, elementLayout(r.far ? "F20.6" : "F20.10", r.aDeviation), elementValues(r, r.listing),
                        r.withoutDeviation, r.held);
    if (r.far && r.hkpq)
      fitkepWriteElements(lu,
                          "(/' H1   =',F20.7,' +/-',F20.7/' K1   =',F20.7,' +/-',F20.7/' H2   =',F20.7,' +/-',F20.7/"
                          "' K2   =',F20.7,' +/-',F20.7/)",
                          {r.hk[0], r.hkSd[0], r.hk[1], r.hkSd[1], r.hk[2], r.hkSd[2], r.hk[3], r.hkSd[3]},
                          r.withoutDeviation);
  }
  fitkepConditionalNote(lu, r.held, r.conditionalOn);
  if (!r.notDetermined.empty()) fitkepUndeterminedReport(r.routine, r.notDetermined, r.withoutDeviation);
  if (r.tperShift != 0.0) {
    const std::vector<std::string> note = fmt::writeRecords(
        "(/' ### SR " + r.routine + ": THE FIT GAVE A NEGATIVE ECCENTRICITY, E =',F14.10/"
        "16X,'LISTED AS THE SAME ORBIT: E =',F13.10,', PER + 180 DEG, TPER MOVED BY',F16.7,1X,A4/"
        "16X,'(HALF A PERIOD), WITH THE STANDARD DEVIATIONS CARRIED OVER')",
        {r.eFitted, r.listing.e, r.tperShift, time});
    for (int unit : {UNITNR.LUERR, lu}) {
      for (const std::string& l : note) writeLine(unit, l);
      if (lu == UNITNR.LUERR) break;
    }
  }
}

void writeElementFile(const ImprovementReport& r) {
  const int lf = fitkepOpenResult("ELEFIL", r.routine);
  fitkepWrite(lf, "(A80/' ',76('-')/)", {r.title});
  if (r.fileFar)
    fitkepWrite(lf, "(' REFERENCE EPOCH (MJD):',F20.9/)", {r.T0});
  else if (r.planet)
    fitkepWrite(lf, kOsculationEpoch, {r.T0});
  fitkepWriteElements(lf, elementLayout(r.fileFar ? "F20.6" : "F20.10", r.aDeviation), elementValues(r, r.file),
                      r.withoutDeviation, r.held);
  fitkepConditionalNote(lf, r.held, r.conditionalOn);
  if (r.fileRms) fitkepWrite(lf, "(/A7,F10.2)", {" RMS  =", r.rms});
  closeUnit(lf);
}
}  // namespace

void writeImprovementResults(const ImprovementReport& r, const FitkepObservations& OBS) {
  writeListing(r, OBS);
  // The file's header labels every column of the record: the two residuals, the
  // mark, the observed direction and the distance (from the central body, or from the
  // observer for the integrated orbit).
  fitkepResidualTable(r.routine,
                      "(//' RESIDUALS IN RIGHT ASCENSION AND DECLINATION'/"
                      "' --------------------------------------------'/"
                      "'   #       TIME           RA*COS(DE)     DE    MARK','       RA           DE            " +
                          r.distance + "'/'                            (\")          (\")',13X,'(DEG)',8X,'(DEG)'/)",
                      OBS, r.post, r.dist, r.rms);
  writeElementFile(r);
}

}  // namespace tl
