// The shipped panels against the programs' option tables. A field that edits a keyword a
// program reads checks what the program's table says: whether a value is needed, a whole or
// a real number, the range, the choices. The table is the program's own statement; the panel
// repeats it so that the user hears of a value before the run. Only this test links program
// code: the menu never does.
#include "../menufixture.h"

#include "model/inpfile.h"
#include "model/keydescr.h"
#include "model/keyword.h"

#include "diffeq.h"
#include "nbodix.h"
#include "opttable.h"
#include "rdftkx.h"
#include "rdldyx.h"

#include <QDir>

#include <climits>
#include <cmath>

using tltest::MenuTest;

namespace {

struct t_programPanels {
  const char* file;  // in examples/root/PAN and examples/root/INP
  const tl::OptionTable& (*table)();
};

const t_programPanels kPanels[] = {
    {"LOWDYN.INP", tl::lowdynOptionTable}, {"FITKEP.INP", tl::fitkepOptionTable},
    {"FITKEP.INP_SA", tl::fitkepOptionTable}, {"NBODIX.INP", tl::nbodixOptionTable},
    {"DIFFEQ.INP", tl::diffeqOptionTable},
};

// A bound as a panel writes it: 15 significant digits, whole numbers without a fraction.
QString boundText(double x) { return QString::number(x, 'g', 15); }

// A bound next to an excluded one: all the digits that tell it from its neighbour.
QString exactText(double x) { return QString::number(x, 'g', x == std::round(x) ? 15 : 17); }

bool sameBound(double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b)); }

// A bound the panel must state: a finite one that a number typed can reach (the largest
// double of a "no limit but the program's reals" row cannot be).
bool statedBound(double x) { return std::isfinite(x) && std::fabs(x) < 1e300; }

// Where the panel's description of KEY differs from ROW: "attribute = value as the table
// has it" (value "-" for an attribute the panel must not have), one per difference.
QStringList differences(const t_keyword& key, const tl::OptionRow& row) {
  QStringList found;
  const t_keydescr& d = key.description();
  const QString widget = d.widget();
  if (widget == QLatin1String("uniline") || widget == QLatin1String("initmenu") || widget == QLatin1String("comment"))
    return found;  // tables of several columns, and no input
  if (row.isChoice()) {
    QStringList words;
    for (const std::string& w : row.words) words << QString::fromStdString(w);
    // A check box writes 0 or 1.
    const bool zeroOne = words.contains(QStringLiteral("0")) && words.contains(QStringLiteral("1"));
    if (widget == QLatin1String("checkbox") && zeroOne) return found;
    if (widget != QLatin1String("combobox")) return {QStringLiteral("widget = combobox")};
    for (const QString& card : d.cards())
      if (!words.contains(card)) found << QStringLiteral("cards = ") + words.join(QLatin1Char(' '));
    if (row.other.empty() && d.editable()) found << QStringLiteral("editable = false");
    return found;
  }
  if (row.lo == -HUGE_VAL && row.hi == HUGE_VAL && !row.integer) return found;  // text
  if (widget == QLatin1String("checkbox") || widget == QLatin1String("radiobutton")) {
    if (!(row.integer && row.lo <= 0 && row.hi >= 1)) found << QStringLiteral("widget = lineedit");
    return found;
  }
  if (widget == QLatin1String("spinbox")) {
    // A spin box holds a whole number within its range.
    if (!row.integer) return {QStringLiteral("widget = lineedit")};
    const int lo = statedBound(row.lo) ? static_cast<int>(std::ceil(row.lo)) : INT_MIN;
    const int hi = statedBound(row.hi) ? static_cast<int>(std::floor(std::min(row.hi, 2147483647.0))) : INT_MAX;
    if (d.range(0) != lo || d.range(1) != hi)
      found << QStringLiteral("range = %1 %2 %3").arg(lo).arg(hi).arg(d.range(2));
    // Its range is its check; attributes that say more must say the same.
    if (d.hasAttr(QStringLiteral("check_type")) && d.check_type(0) != QLatin1String("integer"))
      found << QStringLiteral("check_type = integer");
    double v = 0;
    if (d.check_min(0, v) && !(statedBound(row.lo) && sameBound(v, row.lo)))
      found << QStringLiteral("check_min = ") + (statedBound(row.lo) ? boundText(row.lo) : QStringLiteral("-"));
    if (d.check_max(0, v) && !(statedBound(row.hi) && sameBound(v, row.hi)))
      found << QStringLiteral("check_max = ") + (statedBound(row.hi) ? boundText(row.hi) : QStringLiteral("-"));
    return found;
  } else if (widget == QLatin1String("lineedit")) {
    // A value is needed unless the program takes a blank.
    if ((d.emptyallowed() == QLatin1String("false")) != !row.blank.has_value())
      found << (row.blank ? QStringLiteral("emptyallowed = -") : QStringLiteral("emptyallowed = false"));
  } else {
    return found;  // a combo box of numbers: its cards
  }
  const QString type = row.integer ? QStringLiteral("integer") : QStringLiteral("real");
  if (d.check_type(0) != type) found << QStringLiteral("check_type = ") + type;
  // A bound the program excludes (a step above 0) is stated as the nearest number inside it:
  // the panel's limits include their values. Whole numbers have no such bounds.
  const double lo = row.loOpen && !row.integer ? std::nextafter(row.lo, HUGE_VAL) : row.lo;
  const double hi = row.hiOpen && !row.integer ? std::nextafter(row.hi, -HUGE_VAL) : row.hi;
  // An excluded bound is compared exactly: the bound itself lies within any tolerance of the
  // number next to it (ECCENTRICITY below 1 stated as 1 would let 1 through).
  double v = 0;
  const bool hasMin = d.check_min(0, v);
  const bool minOpen = row.loOpen && !row.integer;
  if (statedBound(lo) ? !hasMin || !(minOpen ? v == lo : sameBound(v, lo)) : hasMin)
    found << QStringLiteral("check_min = ") + (statedBound(lo) ? exactText(lo) : QStringLiteral("-"));
  const bool hasMax = d.check_max(0, v);
  const bool maxOpen = row.hiOpen && !row.integer;
  if (statedBound(hi) ? !hasMax || !(maxOpen ? v == hi : sameBound(v, hi)) : hasMax)
    found << QStringLiteral("check_max = ") + (statedBound(hi) ? exactText(hi) : QStringLiteral("-"));
  return found;
}

}  // namespace

class PanelTables : public MenuTest {};

// Every field of every shipped panel (the default copies in PAN and the files in INP) that
// edits a keyword of its program's option table says what the table says.
TEST_F(PanelTables, EveryShippedPanelChecksWhatItsProgramsTableSays) {
  ASSERT_EQ(readMenu(), 0);
  const QString examples = QStringLiteral(TL_SOURCE_DIR "/examples/root/");
  int compared = 0;
  for (const char* folder : {"PAN", "INP"}) {
    for (const t_programPanels& p : kPanels) {
      const QString name = examples + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(p.file);
      SCOPED_TRACE(name.toStdString());
      const t_inpfile file(name, -1);
      ASSERT_EQ(file.openState(), 0);
      const tl::OptionTable& table = p.table();
      for (const t_keyword* key : file.keywords()) {
        if (key->description().widget().isEmpty()) continue;
        const tl::OptionRow* row = table.find(key->name().toStdString());
        if (!row) continue;
        ++compared;
        const QStringList found = differences(*key, *row);
        EXPECT_TRUE(found.isEmpty()) << key->name().toStdString() << ": " << found.join("; ").toStdString();
      }
    }
  }
  EXPECT_GT(compared, 100);
}
