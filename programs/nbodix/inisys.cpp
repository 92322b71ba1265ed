// Initial state and result files of NBODIX (INISYS).
#include <cmath>
#include <filesystem>

#include "dimtst.h"
#include "elements.h"
#include "exitrc.h"
#include "files.h"
#include "jplephem.h"
#include "nbodix.h"
#include "plaele.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

namespace {

void openResult(int unit, const std::string& keyword) {
  std::string name;
  int irc = 0, ios = 0;
  GTFLNA(1, keyword, name, irc);
  OPNFIL(unit, name, "UNKNOWN", "FORMATTED", "", "", ios);
  OPNERR(UNITNR.LUERR, unit, ios, name, "NBODIX");
}

// Ephemeris body of a table index.
int ephemerisBody(int index, int ieqn) {
  if (index == 3) return 13;
  if (index == 10) return ieqn == 2 ? 11 : 10;
  return index;
}

// Equatorial J2000 state of DE200 rotated into the ecliptic of J2000.
void ephemerisState(double mjd, int body, int centre, const double rot[3][3], double r[3], double v[3]) {
  double rv[6];
  if (JEPEPH(mjd + 2400000.5, body, centre, rv) != 0) {
    // The relativistic equations take their initial values from the ephemeris only.
    fileFault(" *** SR INISYS: INITIAL EPOCH (YEAR, MONTH, DAY) OUTSIDE THE JPL EPHEMERIS (JPLEPH);", FilePlace(),
              nbodixState().ieqn == 2
                  ? std::vector<std::string>{"CHOOSE AN EPOCH THE FILE HOLDS, OR A FILE THAT HOLDS THE EPOCH, OR",
                                             "NEWTON-EULER WITH INI_DE_200 UNTICKED FOR MEAN ELEMENTS"}
                  : std::vector<std::string>{"UNTICK INI_DE_200 FOR MEAN ELEMENTS"});
    EXITRC(2);
  }
  MATV3(rv, rot, r);
  MATV3(rv + 3, rot, v);
}

}  // namespace

void INICHK(const NbodixOptions& o) {
  if (o.ide200 == 1) {
    std::string name;
    int irc = 0;
    GTFLNA(0, "JPLEPH", name, irc);
    // Start values from the ephemeris are asked for: without it the run would go on
    // from mean elements under the heading of the ephemeris.
    std::error_code ec;
    const bool named = irc == 0 && name.find_first_not_of(' ') != std::string::npos;
    if (!named || !std::filesystem::is_regular_file(name, ec) || std::filesystem::file_size(name, ec) == 0 || ec) {
      FilePlace p;
      if (named) {
        p.keyword = "JPLEPH";
        p.file = name;
      }
      // RELATIVISTIC takes no mean elements: the file is the only way.
      fileFault(named ? " *** SR INISYS: THE JPL EPHEMERIS (KEYWORD JPLEPH) IS MISSING OR EMPTY"
                      : " *** SR INISYS: KEYWORD JPLEPH NAMES NO JPL EPHEMERIS",
                p, {},
                o.ieqn == 2 ? std::vector<std::string>{"NEWTON_RELATIV RELATIVISTIC TAKES THE INITIAL VALUES FROM IT: NAME A",
                                                       "JPL EPHEMERIS, OR CHOOSE NEWTON-EULER FOR MEAN ELEMENTS"}
                            : std::vector<std::string>{"INI_DE_200 1 TAKES THE INITIAL VALUES FROM IT; UNTICK INI_DE_200 FOR",
                                                       "MEAN ELEMENTS"});
      EXITRC(2);
    }
  }
  if (o.ieqn == 2 && o.ide200 != 1) {
    writeLine(UNITNR.LUERR, "");
    writeLine(UNITNR.LUERR, " *** SR INISYS: THE RELATIVISTIC EQUATIONS NEED THE JPL EPHEMERIS (KEYWORD JPLEPH)");
    writeLine(UNITNR.LUERR, "");
    EXITRC(2);
  }
}

void INISYS(NbodixOptions& o, std::vector<int>& units, std::vector<int>& counter, std::vector<double>& y0) {
  NbodixState& s = nbodixState();
  const double pi = 4.0 * std::atan(1.0);
  const int nb = o.nbody;
  const int neq = 3 * (nb + o.nvar);
  // The pair tables of the equations hold every body of the table (nine planets, the
  // Sun and the test body).
  int status = 0;
  DIMTST(1, 1, 2, "INISYS", "NBODIX_MAXBODY", "BODIES", "", nb, NBODIX_MAXBODY, status);
  s.central = 1.0;
  s.nbody = nb;
  s.nvar = o.nvar;
  s.ieqn = o.ieqn;
  units.assign(static_cast<std::size_t>(nb) + 3, 0);
  counter.assign(static_cast<std::size_t>(nb) + 1, -1);
  y0.assign(2 * static_cast<std::size_t>(neq), 0.0);
  double rot[3][3];
  ROTAXS(1, 0.13021822824074075 * pi, rot);

  INICHK(o);
  if (o.ide200 == 1) {
    jplState().ctrl.ncomp = 2;
    jplState().ctrl.km = false;
  }
  const int centre = o.ieqn == 2 ? 12 : 11;
  const double t0 = o.time[0];

  for (int i = 0; i < nb; ++i) {
    const int k = 3 * i;
    counter[i] = o.samp[i] != 0 ? 0 : -1;
    // The element file of every listed body but the relativistic Sun (which has no
    // file keyword); with NREV_ -1 it says that it holds no elements, so that no file of
    // an earlier run passes for this run's.
    if (o.list[i] != 10) {
      units[i] = UNITNR.LUPGM + i;
      openResult(units[i], o.names[i]);
      if (o.nrev[i] < 0)
        writeLine(units[i], " NO ELEMENTS WRITTEN IN THIS RUN (NREV_" +
                                std::string(NBODIX_BODIES[o.list[i] - 1].suffix) + " -1)");
    }
    double elem[6] = {};
    const int idx = o.list[i];
    if (idx <= 10) {
      if (o.ide200 == 0) {
        double xl = 0;
        PLAELE_NBODIX(t0, idx, 2000.0, elem, xl, s.mass[i]);
        elem[5] -= t0;
      } else {
        s.mass[i] = 1.0 / NBODIX_BODIES[idx - 1].invMass;
        ephemerisState(t0, ephemerisBody(idx, o.ieqn), centre, rot, &y0[k], &y0[neq + k]);
      }
    } else {
      s.mass[i] = 0.0;
      const double mu = NBODIX_K2 * (1.0 + 1.0 / NBODIX_BODIES[o.iref - 1].invMass);
      double ref[6];
      if (o.ide200 == 0) {
        double xl = 0, m = 0;
        PLAELE_NBODIX(t0, o.iref, 2000.0, ref, xl, m);
        ref[5] -= t0;
      } else {
        double r[3], v[3];
        ephemerisState(t0, ephemerisBody(o.iref, o.ieqn), centre, rot, r, v);
        if (o.ieqn == 2) {
          // The reference planet's orbit about the Sun.
          double rs[3], vs[3];
          ephemerisState(t0, 11, centre, rot, rs, vs);
          for (int c = 0; c < 3; ++c) r[c] -= rs[c], v[c] -= vs[c];
        }
        XYZELE(mu, 0.0, r, v, ref[0], ref[1], ref[2], ref[3], ref[4], ref[5]);
      }
      // The planet's period with its own mass; the massless test body moves with K2
      // alone (ELEXYZ below), so its axis is taken with K2 and a full-precision cube
      // root: its period is REV_PER times the planet's.
      const double nref = std::sqrt(mu / std::pow(ref[0], 3));
      const double p = 2.0 * pi / nref * o.ele[0];
      const double n = 2.0 * pi / p;
      elem[0] = std::cbrt(NBODIX_K2 * s.central / (n * n));
      elem[1] = o.ele[1];
      elem[2] = o.ele[2];
      elem[3] = o.ele[3];
      elem[4] = ref[3] + ref[4] - o.ele[3] + o.ele[4];
      elem[5] = p * o.ele[5] + ref[5];
      for (int c = 0; c < 6; ++c) o.ele[c] = elem[c];
    }
    if (o.ide200 != 1 || s.mass[i] == 0.0) {
      ELEXYZ(NBODIX_K2 * (s.central + s.mass[i]), elem[0], elem[1], elem[2], elem[3], elem[4], elem[5], 0.0,
             &y0[k], &y0[neq + k]);
      if (o.ieqn == 2 && s.mass[i] == 0.0) {
        // Barycentric equations: the test body's heliocentric state about the Sun (whose
        // stored velocity is already reversed in a backward run).
        const double sv = o.iback == 1 ? -1.0 : 1.0;
        for (int j = 0; j < nb; ++j)
          if (o.list[j] == 10)
            for (int c = 0; c < 3; ++c) y0[k + c] += y0[3 * j + c], y0[neq + k + c] += sv * y0[neq + 3 * j + c];
      }
    }
    if (o.iback == 1)
      for (int c = 0; c < 3; ++c) y0[neq + k + c] = -y0[neq + k + c];
  }

  if (o.nvar != 0) {
    // The partials of the test body's state with respect to its initial elements, those
    // of its real state at the start (also in a backward run, whose velocities are
    // reversed for the integration): the velocity parts, derivatives by the time
    // integrated, are reversed with the velocities.
    const int k = 3 * (nb - 1);
    const double sv = o.iback == 1 ? -1.0 : 1.0;
    const double v[3] = {sv * y0[neq + k], sv * y0[neq + k + 1], sv * y0[neq + k + 2]};
    double ev[6], drde[3][6], dvde[3][6];
    XYZELE(NBODIX_K2, 0.0, &y0[k], v, ev[0], ev[1], ev[2], ev[3], ev[4], ev[5]);
    rvpderCache().reset();
    RVPDER(1, 1, NBODIX_K2, 0.0, 0.0, ev[0], ev[1], ev[2], ev[3], ev[4], ev[5], drde, dvde);
    for (int j = 0; j < o.nvar; ++j)
      for (int c = 0; c < 3; ++c) {
        y0[3 * nb + 3 * j + c] = drde[c][o.ivare[j] - 1];
        y0[neq + 3 * nb + 3 * j + c] = sv * dvde[c][o.ivare[j] - 1];
      }
  }
  counter[nb] = o.samp[nb] == 0 ? -1 : 0;
  units[nb] = UNITNR.LUPGM + nb;
  openResult(units[nb], "INVARP");
  // Without sampling (SAMP_INVAR 0) the file says so: no file of an earlier run passes
  // for this run's.
  if (o.samp[nb] == 0) writeLine(units[nb], " NO INVARIANTS SAMPLED IN THIS RUN (SAMP_INVAR 0)");
  units[nb + 1] = UNITNR.LUPGM + nb + 1;
  openResult(units[nb + 1], "PLANET");
  bool sampled = false;
  for (int i = 0; i < nb; ++i) sampled = sampled || counter[i] != -1;
  if (!sampled) writeLine(units[nb + 1], " NO POSITIONS SAMPLED IN THIS RUN (SAMP_ 0 FOR EVERY BODY)");
  // Variational equations asked for (INC_VAR 1) with no element to vary: the file
  // says so instead of keeping an earlier run's vectors.
  if (o.nvar != 0 || o.incvar == 1) {
    units[nb + 2] = UNITNR.LUPGM + nb + 2;
    openResult(units[nb + 2], "VAREQN");
    if (o.nvar == 0) writeLine(units[nb + 2], " NO VARIATIONAL EQUATIONS IN THIS RUN (INC_VAR 1, VAR_A TO VAR_U ALL 0)");
  }
}

}  // namespace tl
