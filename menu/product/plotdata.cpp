/*
 * Turns the text of result tables into the columns a plot draws, and into the note that says what
 * it leaves out. readTable hands each line from forEachLine's block reads to takeTableLine, which
 * strips the line, applies the line filter, splits off only the fields it needs, and reads them
 * with numberValue. The x value and the curve values of each row then go to one t_reducer. The
 * reducer classifies every value against the axis, keeps rows exactly up to the limit and then
 * folds them into stretches, and take hands back the kept rows with the counts. noteLines later
 * reads those counts, together with the file facts that takeTableLine gathers in a separate
 * t_columns.
 */
#include "plotdata.h"

#include <algorithm>

#include <QIODevice>
#include <QRegularExpression>

#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace plotdata {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the character starting at P (before END) is a digit of any number category: an
// ASCII digit, or a UTF-8 character that the toolkit counts as a number.
bool isNumberChar(const char* p, const char* end) {
  // An empty range has no character to test.
  if (p >= end) return false;
  if (isAsciiDigit(*p)) return true;
  // Any other ASCII byte is neither a digit nor the start of a multi-byte character, so decoding
  // it would gain nothing.
  if (static_cast<unsigned char>(*p) < 0x80) return false;
  // At most four bytes are decoded, the longest UTF-8 character, so the whole rest of a line is
  // never converted for a single test.
  const QString c = QString::fromUtf8(p, static_cast<int>(std::min<std::ptrdiff_t>(4, end - p)));
  return !c.isEmpty() && c.at(0).isNumber();
}

// A number the quick conversion found out of range: converted again by the C library in the
// "C" locale, which gives infinity beyond the largest double and 0 (or a subnormal) below the
// smallest.
double outOfRange(const char* b, const char* e) {
  // The locale is created once on first use and reused for every later out-of-range field.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string text(b, e);
  return strtod_l(text.c_str(), nullptr, cLocale);
}

// Sets OK only when the whole range [B, E) is one number: trailing text such as "1.5x" leaves the
// end pointer short and fails. An out-of-range result is still accepted here, but its value is
// taken from outOfRange rather than from the quick conversion.
double parsed(const char* b, const char* e, bool* ok) {
  double v = 0;
  const auto r = std::from_chars(b, e, v, std::chars_format::general);
  *ok = r.ptr == e && (r.ec == std::errc() || r.ec == std::errc::result_out_of_range);
  if (*ok && r.ec == std::errc::result_out_of_range) v = outOfRange(b, e);
  return v;
}

}  // namespace

// The QString counterpart of the byte path of isDataStart and takeTableLine, for lines already
// held as text.
bool filterLine(const QString& line, bool dropMarked, QString& kept) {
  const QString text = line.trimmed();
  if (text.isEmpty()) return false;
  const QChar first = text.at(0);
  // A lone "-" or "-.5" fails here: the character after the minus must itself be a number.
  const bool data = first.isNumber() || (first == QLatin1Char('-') && text.size() > 1 && text.at(1).isNumber());
  if (!data) return false;
  if (dropMarked && text.contains(QLatin1Char('*'))) return false;
  kept = text;
  // The replacement runs over the whole kept line, text fields included, and not only over
  // exponents.
  for (QChar& c : kept)
    if (c == QLatin1Char('d') || c == QLatin1Char('D')) c = QLatin1Char('e');
  return true;
}

QStringList filterLines(const QStringList& lines, bool dropMarked) {
  QStringList out;
  QString kept;
  for (const QString& line : lines)
    if (filterLine(line, dropMarked, kept)) out.append(kept);
  return out;
}

QStringList splitFields(const QString& line) {
  // Built once and shared by every call, so the pattern is not compiled again for each line.
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return line.split(blanks, Qt::SkipEmptyParts);
}

double numberValue(const char* b, const char* e) {
  if (b >= e) return 0.0;
  // A field of asterisks only, such as "****", reads as NaN and is later counted as not finite
  // instead of being drawn as 0.
  if (std::all_of(b, e, [](char c) { return c == '*'; })) return std::numeric_limits<double>::quiet_NaN();
  const char* p = b;
  // "+5" becomes "5", but a lone "+" and "+-5" stay as written and fail the conversion below,
  // reading as 0.
  if (*p == '+' && e - p > 1 && p[1] != '-' && p[1] != '+') ++p;  // the conversion takes no plus sign
  bool ok = false;
  const double v = parsed(p, e, &ok);
  if (ok) return v;
  // Fortran's exponent form beyond 99 drops the letter: a mantissa with its decimal point
  // and a signed exponent of three digits, 0.1234+100 or -0.5678-101.
  if (e - p < 5) return 0.0;
  // The sign must sit exactly four characters before the end, so only three-digit exponents are
  // taken. For example "1.5-120" splits into "1.5" and "-120".
  const char* sign = e - 4;
  if ((*sign != '+' && *sign != '-') || !std::all_of(sign + 1, e, isAsciiDigit)) return 0.0;
  // The decimal point tells a mantissa with an exponent apart from an expression such as "12-100",
  // which keeps reading as 0.
  if (!std::any_of(p, sign, [](char c) { return c == '.'; })) return 0.0;
  // A mantissa that already carries an exponent letter cannot take a second one.
  if (std::any_of(p, sign, [](char c) { return c == 'e' || c == 'E'; })) return 0.0;
  // "1.5" + 'e' + "-120" gives "1.5e-120", which the conversion accepts.
  const std::string text = std::string(p, sign) + 'e' + std::string(sign, e);
  const double w = parsed(text.data(), text.data() + text.size(), &ok);
  return ok ? w : 0.0;
}

double fieldValue(const QStringList& fields, int column) {
  // Column 0, negative columns and columns past the last field all read as 0.
  if (column < 1 || column > fields.size()) return 0.0;
  const QByteArray text = fields.at(column - 1).toUtf8();
  return numberValue(text.constData(), text.constData() + text.size());
}

bool isMarkedRow(const QStringList& fields, int markColumn) {
  // Only a field that is exactly "*" counts as a mark: "**" or "*x" is not one.
  return markColumn >= 1 && markColumn <= fields.size() && fields.at(markColumn - 1) == QLatin1String("*");
}

// ---- values an axis draws -------------------------------------------------------------------

double t_drawable::linearLimit() { return DBL_MAX / 4; }

t_drawable t_drawable::linear() { return t_drawable(); }

t_drawable t_drawable::logScale(double low, double high) {
  t_drawable d;
  d.logarithmic = true;
  d.low = low;
  d.high = high;
  return d;
}

t_valueKind classify(double value, const t_drawable& axis) {
  // The order decides which count a value lands in. NaN and infinity come first, then the
  // logarithmic zero or negative values, and only then the range. On a logarithmic axis 0 is
  // therefore counted as not positive, not as beyond the axis.
  if (!std::isfinite(value)) return valueNotFinite;
  if (axis.logarithmic && value <= 0.0) return valueNotPositive;
  if (value < axis.low || value > axis.high) return valueBeyondAxis;
  return valueDrawn;
}

// ---- thinning while reading -------------------------------------------------------------------

t_reducer::t_reducer(int nCurves, int maxPoints, const t_drawable& axis, bool marks)
    : nCurves_(std::max(0, nCurves)), maxPoints_(maxPoints), axis_(axis), marks_(marks) {
  // row_ holds x at index 0 and curve i at index 1 + i. This is the layout that addToStretch and
  // the stretch slots share.
  out_.y.resize(nCurves_);
  out_.logarithmic = axis.logarithmic;
  row_.resize(nCurves_ + 1);
  // Room for the open stretch and this many closed ones within MAXPOINTS rows.
  if (maxPoints_ > 0) maxStretches_ = std::max(1, maxPoints_ / slotCount() - 1);
}

// Called once for each value left out. A row whose x is not drawable is therefore counted once per
// curve, so the counts stay in values rather than rows.
void t_reducer::count(double x, t_valueKind kind) {
  switch (kind) {
    case valueNotFinite: ++out_.notFinite; break;
    case valueBeyondAxis: ++out_.beyondAxis; break;
    case valueNotPositive:
      if (std::isfinite(x)) {
        // The first such value seeds both ends of the range, which makes the initial 0 of
        // notPositiveLow and notPositiveHigh irrelevant. A NaN x is left out of the range.
        if (out_.notPositive == 0 || x < out_.notPositiveLow) out_.notPositiveLow = x;
        if (out_.notPositive == 0 || x > out_.notPositiveHigh) out_.notPositiveHigh = x;
      }
      ++out_.notPositive;
      break;
    default: break;
  }
}

void t_reducer::add(double x, const double* y, bool marked, bool gapBefore) {
  ++out_.rows;
  // A gap asked for by the caller is added to one left by rows dropped since the last kept row,
  // and all of it stays pending until a row is kept.
  gap_ = gap_ || gapBefore;
  const t_valueKind xKind = classify(x, axis_);
  if (xKind != valueDrawn) {
    // All values of the row are left out together and counted under the reason found for x.
    for (int i = 0; i < nCurves_; ++i) count(x, xKind);
    gap_ = true;
    return;
  }
  row_[0] = x;
  bool any = false;
  for (int i = 0; i < nCurves_; ++i) {
    const t_valueKind kind = classify(y[i], axis_);
    if (kind == valueDrawn) {
      row_[1 + i] = y[i];
      // The y extremes are seeded by the first drawn value of the first kept row. Rows before it
      // had no drawn value and so never reach this point.
      if (first_ && !any) out_.yLow = out_.yHigh = y[i];
      out_.yLow = std::min(out_.yLow, y[i]);
      out_.yHigh = std::max(out_.yHigh, y[i]);
      any = true;
    } else {
      row_[1 + i] = std::numeric_limits<double>::quiet_NaN();
      count(x, kind);
    }
  }
  // A row whose every curve value is dropped is left out whole and leaves only a gap behind.
  if (!any) {
    gap_ = true;
    return;
  }
  if (first_) out_.xLow = out_.xHigh = x;
  out_.xLow = std::min(out_.xLow, x);
  out_.xHigh = std::max(out_.xHigh, x);
  first_ = false;

  if (!stretched_) {
    // Up to maxPoints rows are kept one by one. The row after them switches the reducer to
    // stretches, and that row is then the first one added to a stretch.
    if (maxPoints_ <= 0 || out_.x.size() < maxPoints_) {
      keepExact(x, row_.constData() + 1, marked, gap_);
      gap_ = false;
      ++seq_;
      return;
    }
    toStretches();
  }
  gap_ = false;  // a thinned plot draws no gaps: a stretch stands for all its rows
  addToStretch(open_, seq_++, row_.constData(), marked ? 1 : 0);
  // A stretch closes after stretchRows_ rows. Because that length can double in closeStretch,
  // later stretches cover more rows than earlier ones did.
  if (++openRows_ >= stretchRows_) closeStretch();
  updatePeak();
}

void t_reducer::keepExact(double x, const double* y, bool marked, bool gapBefore) {
  out_.x.append(x);
  out_.gapBefore.append(gapBefore ? 1 : 0);
  for (int i = 0; i < nCurves_; ++i) out_.y[i].append(y[i]);
  if (marks_) out_.marked.append(marked ? 1 : 0);
  updatePeak();
}

t_reducer::t_stretch t_reducer::emptyStretch() const {
  t_stretch s;
  // A seq of -1 marks an empty slot. Both addToStretch and mergeInto let any value claim such a
  // slot.
  s.seq.fill(-1, slotCount());
  s.values.resize(slotCount() * (nCurves_ + 1));
  s.marks.fill(0, slotCount());
  return s;
}

// Slot 0 holds the row of the smallest x, slot 1 that of the largest; slots 2 + 2i and
// 3 + 2i those of the smallest and largest value of curve i. The earlier row wins a tie.
void t_reducer::addToStretch(t_stretch& s, qint64 seq, const double* row, char mark) {
  const int width = nCurves_ + 1;
  auto put = [&](int slot) {
    s.seq[slot] = seq;
    std::copy(row, row + width, s.values.begin() + slot * width);
    s.marks[slot] = mark;
  };
  auto valueAt = [&](int slot, int k) { return s.values[slot * width + k]; };
  for (int k = 0; k < width; ++k) {
    const double v = row[k];
    // A curve left out of this row claims no slot, so its extremes come only from rows where it is
    // drawn.
    if (std::isnan(v)) continue;
    const int low = 2 * k, high = 2 * k + 1;
    // The comparison is strict, so on a tie the earlier row keeps the slot.
    if (s.seq[low] < 0 || v < valueAt(low, k)) put(low);
    if (s.seq[high] < 0 || v > valueAt(high, k)) put(high);
  }
}

// INTO must be the earlier of two neighbouring stretches: a later extreme replaces an earlier one
// only when it is strictly beyond it, which keeps the earlier row on a tie.
void t_reducer::mergeInto(t_stretch& into, const t_stretch& later) const {
  const int width = nCurves_ + 1;
  for (int slot = 0; slot < slotCount(); ++slot) {
    if (later.seq[slot] < 0) continue;
    // Slots come in pairs for each column, so slot / 2 is the column compared. Slot 5, for
    // example, is the high slot of column 2, which is curve 1.
    const int k = slot / 2;
    const double mine = into.values[slot * width + k];
    const double theirs = later.values[slot * width + k];
    const bool take = into.seq[slot] < 0 || (slot % 2 == 0 ? theirs < mine : theirs > mine);
    if (!take) continue;
    into.seq[slot] = later.seq[slot];
    std::copy(later.values.begin() + slot * width, later.values.begin() + (slot + 1) * width,
              into.values.begin() + slot * width);
    into.marks[slot] = later.marks[slot];
  }
}

void t_reducer::closeStretch() {
  closed_.append(open_);
  open_ = emptyStretch();
  openRows_ = 0;
  // Closed stretches may pile up to maxStretches_. The next one to close merges them all pairwise.
  if (closed_.size() <= maxStretches_) return;
  // Too many stretches: every two neighbours become one, twice as long.
  QList<t_stretch> merged;
  // Each pair of neighbours becomes one stretch. With an odd count the last stretch is carried
  // over alone, so 2500 stretches become 1250 and 2501 become 1251.
  for (int j = 0; j < closed_.size(); j += 2) {
    t_stretch s = closed_.at(j);
    if (j + 1 < closed_.size()) mergeInto(s, closed_.at(j + 1));
    merged.append(s);
  }
  closed_ = merged;
  // Stretches opened after the merge hold twice as many rows, so they match the merged ones.
  stretchRows_ *= 2;
}

void t_reducer::toStretches() {
  stretched_ = true;
  open_ = emptyStretch();
  openRows_ = 0;
  const int n = out_.x.size();
  // Stretches long enough that the rows held so far fill at most half of the stretches allowed.
  const qint64 target = std::max(1, maxStretches_ / 2);
  // Example: one curve (4 slots) and maxPoints 10000 give maxStretches_ 2499 and target 1249. For
  // the 10000 rows held, the stretch length doubles 1, 2, 4, 8, 16, and at 16 rows the rows fill
  // 625 stretches, no more than the target.
  stretchRows_ = 1;
  while ((n + stretchRows_ - 1) / stretchRows_ > target) stretchRows_ *= 2;
  QVector<double> row(nCurves_ + 1);
  for (int r = 0; r < n; ++r) {
    row[0] = out_.x.at(r);
    for (int i = 0; i < nCurves_; ++i) row[1 + i] = out_.y.at(i).at(r);
    // The exactly kept rows are numbered by their position, which is also the number seq_ has
    // reached for the row being added, so the numbering stays continuous.
    addToStretch(open_, r, row.constData(), marks_ ? out_.marked.at(r) : 0);
    if (++openRows_ >= stretchRows_) closeStretch();
    updatePeak();
  }
  // The exact arrays are replaced, not just cleared, so their memory is given back once the rows
  // live in stretches. Gaps are dropped for good.
  out_.x = QVector<double>();
  for (auto& y : out_.y) y = QVector<double>();
  out_.marked = QVector<char>();
  out_.gapBefore = QVector<char>();
}

void t_reducer::updatePeak() {
  // Every stretch is counted at its full slot count, open one included, which gives an upper bound
  // on the rows held.
  const int held = out_.x.size() + (stretched_ ? (closed_.size() + 1) * slotCount() : 0);
  peak_ = std::max(peak_, held);
}

t_columns t_reducer::take() {
  if (stretched_) {
    const int width = nCurves_ + 1;
    QList<t_stretch> all = closed_;
    // An open stretch that has received no row is left out, so its empty slots never reach the
    // output.
    if (openRows_ > 0) all.append(open_);
    for (const t_stretch& s : all) {
      QVector<int> order;
      for (int slot = 0; slot < slotCount(); ++slot)
        if (s.seq[slot] >= 0) order.append(slot);
      // The kept slots of a stretch are written out in row order. One row holding several extremes
      // sorts into consecutive slots with the same seq, and the check below writes it only once.
      std::sort(order.begin(), order.end(), [&s](int a, int b) { return s.seq[a] < s.seq[b]; });
      qint64 last = -1;
      for (int slot : order) {
        if (s.seq[slot] == last) continue;
        last = s.seq[slot];
        out_.x.append(s.values[slot * width]);
        out_.gapBefore.append(0);
        for (int i = 0; i < nCurves_; ++i) out_.y[i].append(s.values[slot * width + 1 + i]);
        if (marks_) out_.marked.append(s.marks[slot]);
      }
    }
    // The final stretch length shows that thinning happened: noteLines tests it against 0.
    out_.stretch = stretchRows_;
  }
  out_.peakRows = peak_;
  t_columns c = std::move(out_);
  // y is resized back to nCurves_ empty arrays, so the next add can append to them.
  out_ = t_columns();
  out_.y.resize(nCurves_);
  closed_.clear();
  stretched_ = false;
  first_ = true;
  gap_ = false;
  return c;
}

// ---- reading a table --------------------------------------------------------------------------

bool forEachLine(QIODevice& device, const std::function<void(char*, char*)>& line,
                 const std::function<bool(qint64)>& progress) {
  // One mebibyte at a time: large enough that a block costs little, small enough to be held.
  const qint64 block = qint64(1) << 20;
  // The buffer is allocated once and reused for every block. A partial line at the end of a block
  // is moved to its front.
  QByteArray buffer(static_cast<int>(block), Qt::Uninitialized);
  char* const b = buffer.data();
  qint64 carried = 0, total = 0;
  for (;;) {
    // A full buffer without a line end cannot take more bytes, so its contents go out as one piece
    // of a long line.
    if (carried == block) {
      line(b, b + carried);
      carried = 0;
    }
    const qint64 n = device.read(b + carried, block - carried);
    // End of data or a read error both end the loop, and whatever partial line is left is handed
    // on below.
    if (n <= 0) break;
    total += n;
    char* const end = b + carried + n;
    char* p = b;
    while (char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
      line(p, nl);
      p = nl + 1;
    }
    carried = end - p;
    // The bytes after the last line end are carried to the start of the buffer and completed by
    // the next read.
    std::memmove(b, p, static_cast<size_t>(carried));
    if (progress && !progress(total)) return false;
  }
  // A last line without a line end is still handed on. An empty file calls LINE not even once.
  if (carried > 0) line(b, b + carried);
  return true;
}

void stripBlanks(char*& b, char*& e) {
  while (b < e && isBlank(*b)) ++b;
  while (e > b && isBlank(e[-1])) --e;
}

bool isDataStart(const char* b, const char* e) {
  if (b >= e) return false;
  // A line that is only "-" fails here, because isNumberChar finds no character after the minus.
  if (*b == '-') return isNumberChar(b + 1, e);
  return isNumberChar(b, e);
}

void keepTextLine(t_columns& out, const char* b, const char* e) {
  const std::ptrdiff_t shown = 160;
  // Text lines after the first data line are never kept, and no more than three are.
  if (out.dataLines != 0 || out.textLines.size() >= 3) return;
  // Each byte becomes one character, so the cut at 160 counts bytes and no UTF-8 decoding is done.
  QString text = QString::fromLatin1(b, static_cast<int>(std::min(e - b, shown)));
  if (e - b > shown) text += QStringLiteral("...");
  out.textLines.append(text);
}

void splitFieldRanges(const char* b, const char* e, QVarLengthArray<t_fieldRange, 64>& fields, int max) {
  fields.clear();
  // With MAX set, splitting stops once that many fields are found, so the rest of a long line is
  // never scanned.
  for (const char* p = b; p < e && (max <= 0 || fields.size() < max);) {
    while (p < e && isBlank(*p)) ++p;
    if (p == e) break;
    const char* q = p;
    while (q < e && !isBlank(*q)) ++q;
    fields.append({p, q});
    p = q;
  }
}

void takeTableLine(char* b, char* e, const t_tableSpec& spec, t_reducer& reducer, t_columns& out) {
  stripBlanks(b, e);
  if (b == e) return;
  if (!isDataStart(b, e)) {
    // The first text lines are what a file without records has to say.
    keepTextLine(out, b, e);
    return;
  }
  // Lines with '*' are dropped before they are counted, so they show up in droppedMarked and not
  // in dataLines.
  if (spec.dropMarked && std::memchr(b, '*', static_cast<size_t>(e - b))) {
    ++out.droppedMarked;
    return;
  }
  ++out.dataLines;
  // This replacement changes the caller's bytes, the read buffer of forEachLine or the copied
  // QByteArray of extractColumns.
  for (char* p = b; p < e; ++p)
    if (*p == 'd' || *p == 'D') *p = 'e';

  // The fields up to the last column asked for.
  int last = std::max(spec.xColumn, spec.markColumn);
  // Splitting stops at the highest column asked for, the mark column included.
  for (int c : spec.yColumns) last = std::max(last, c);
  QVarLengthArray<t_fieldRange, 64> f;
  splitFieldRanges(b, e, f, last);
  auto value = [&f](int column) {
    return column >= 1 && column <= f.size() ? numberValue(f[column - 1].begin, f[column - 1].end) : 0.0;
  };

  const double x = value(spec.xColumn);
  // With a range set, a NaN x fails both comparisons and the row is dropped.
  if (spec.xMin != spec.xMax && !(spec.xMin <= x && x <= spec.xMax)) return;
  const double scale = spec.yScale == 0.0 ? 1.0 : spec.yScale;
  const int nCurves = spec.yColumns.size();
  QVarLengthArray<double, 16> y(nCurves);
  for (int i = 0; i < nCurves; ++i) y[i] = value(spec.yColumns.at(i)) * scale;
  bool marked = false;
  if (spec.markColumn >= 1 && spec.markColumn <= f.size()) {
    const t_fieldRange& m = f[spec.markColumn - 1];
    // The mark test is the same as in isMarkedRow, applied to a byte range.
    marked = m.end - m.begin == 1 && *m.begin == '*';
  }
  reducer.add(x, y.constData(), marked);
}

t_columns readTable(QIODevice& device, const t_tableSpec& spec, int maxPoints, const t_drawable& axis,
                    const std::function<bool(qint64)>& progress) {
  // A mark column above 0 makes the reducer keep the per-row marks.
  t_reducer reducer(spec.yColumns.size(), maxPoints, axis, spec.markColumn > 0);
  // Line counts and text lines are gathered apart from the reducer, because take returns a fresh
  // t_columns. They are copied into the result after it.
  t_columns facts;
  bool anyLine = false;
  const bool complete = forEachLine(
      device,
      [&](char* b, char* e) {
        anyLine = true;
        takeTableLine(b, e, spec, reducer, facts);
      },
      progress);
  t_columns c = reducer.take();
  // An empty line still counts as a line, so only a device with no bytes at all is reported as an
  // empty file.
  c.emptyFile = !anyLine;
  c.dataLines = facts.dataLines;
  c.droppedMarked = facts.droppedMarked;
  c.textLines = facts.textLines;
  c.cancelled = !complete;
  return c;
}

t_columns extractColumns(const QStringList& lines, int xColumn, const QVector<int>& yColumns, double yScale,
                         double xMin, double xMax, int markColumn) {
  // dropMarked is false because LINES are expected to have passed filterLines already.
  const t_tableSpec spec{xColumn, yColumns, yScale, xMin, xMax, false, markColumn};
  // maxPoints 0 keeps every row. The linear default axis leaves out only values beyond its limits.
  t_reducer reducer(yColumns.size(), 0, t_drawable::linear(), markColumn > 0);
  t_columns facts;
  for (const QString& line : lines) {
    QByteArray bytes = line.toUtf8();
    takeTableLine(bytes.data(), bytes.data() + bytes.size(), spec, reducer, facts);
  }
  t_columns c = reducer.take();
  c.dataLines = facts.dataLines;
  c.textLines = facts.textLines;
  return c;
}

// ---- the setting and the note -------------------------------------------------------------

int smallestMaxPoints() { return 2; }

int largestMaxPoints() {
  // One array of the toolkit holds at most INT_MAX bytes with its header.
  return static_cast<int>((static_cast<qint64>(INT_MAX) - 24) / static_cast<qint64>(sizeof(double)));
}

int maxPointsFromText(const QString& text, bool* bad) {
  if (bad) *bad = false;
  const QString t = text.trimmed();
  // An empty setting, "0" and any rejected text all give the same default; only a rejected one
  // sets BAD.
  if (t.isEmpty()) return 10000;
  bool ok = false;
  const qint64 n = t.toLongLong(&ok, 10);
  if (ok && n == 0) return 10000;
  // Example: "1" is below the smallest of 2, so it sets BAD and gives 10000.
  if (ok && n >= smallestMaxPoints() && n <= largestMaxPoints()) return static_cast<int>(n);
  if (bad) *bad = true;
  return 10000;
}

QString notPositiveNote(qint64 count, qint64 total, const QString& xTitle, double low, double high) {
  if (count <= 0) return QString();
  // One x value gives "at 5", two different ones give "from 1 to 5".
  const QString range = low == high ? QStringLiteral("at ") + axisLabel(low)
                                    : QStringLiteral("from ") + axisLabel(low) + QStringLiteral(" to ") +
                                          axisLabel(high);
  return QStringLiteral("Not drawn (0 or negative, no place on a logarithmic axis): %1 of %2 points, %3 %4")
      .arg(count)
      .arg(total)
      .arg(xTitle.isEmpty() ? QStringLiteral("x") : xTitle.section(QLatin1Char('\n'), 0, 0), range);
}

QStringList noteLines(const t_columns& c, const QString& xTitle, double xMin, double xMax, int maxPoints,
                      const t_drawable& axis) {
  QStringList lines;
  const QString x = xTitle.isEmpty() ? QStringLiteral("x") : xTitle.section(QLatin1Char('\n'), 0, 0);
  // These cases rule each other out: at most one of them explains why there are no records, in the
  // order tested.
  if (c.emptyFile) {
    lines << QStringLiteral("Empty file: it holds not a single byte, so there is nothing to draw");
  } else if (c.dataLines == 0 && c.droppedMarked > 0) {
    lines << QStringLiteral("No records drawn: all %1 rows hold '*' (marked, or a value too wide for its field)")
                 .arg(c.droppedMarked);
  } else if (c.dataLines == 0 && c.firstLineSkipped && c.textLines.isEmpty()) {
    lines << QStringLiteral("No records after the file's first line, which is not plotted");
  } else if (c.dataLines == 0) {
    lines << (c.textLines.isEmpty() ? QStringLiteral("No records: the file holds no line of numbers")
                                    : QStringLiteral("No records: the file holds no line of numbers, only"));
    for (const QString& t : c.textLines) lines << QLatin1Char('"') + t + QLatin1Char('"');
  } else if (c.rows == 0 && xMin != xMax) {
    lines << QStringLiteral("No records with %1 from %2 to %3 (the file has %4 outside)")
                 .arg(x, axisLabel(xMin), axisLabel(xMax))
                 .arg(c.dataLines);
  }
  if (c.notFinite > 0)
    lines << QStringLiteral("Not drawn: %1 %2 not a number (NaN, infinite, or asterisks for a value too wide for its field)")
                 .arg(c.notFinite)
                 .arg(c.notFinite == 1 ? QStringLiteral("value that is") : QStringLiteral("values that are"));
  if (c.beyondAxis > 0) {
    const QString range = axis.logarithmic
                              ? QStringLiteral("outside %1 to %2, the range of a logarithmic axis")
                                    .arg(axisLabel(axis.low), axisLabel(axis.high))
                              : QStringLiteral("beyond \u00b1%1, more than an axis can draw").arg(axisLabel(axis.high));
    lines << QStringLiteral("Not drawn: %1 %2 %3").arg(c.beyondAxis).arg(c.beyondAxis == 1 ? "value" : "values", range);
  }
  // The total is a count of values (rows times curves, at least one), because notPositive counts
  // single values.
  const qint64 values = c.rows * std::max(1, static_cast<int>(c.y.size()));
  const QString log = notPositiveNote(c.notPositive, values, xTitle, c.notPositiveLow, c.notPositiveHigh);
  if (!log.isEmpty()) lines << log;
  if (c.stretch > 0)
    lines << QStringLiteral("Thinned (PLOT_MAXPOINTS %1): %2 of %3 rows drawn, those with the extremes of every %4")
                 .arg(maxPoints)
                 .arg(c.count())
                 .arg(c.rows)
                 .arg(c.stretch);
  return lines;
}

void orderedInterval(double a, double b, double& low, double& high) {
  low = std::min(a, b);
  high = std::max(a, b);
  // Example: a = b = 4 gives 2 to 6, a = b = -4 gives -6 to -2, and a = b = 0 gives -0.5 to 0.5.
  if (low == high) {
    const double delta = low == 0.0 ? 0.5 : std::fabs(0.5 * low);
    low -= delta;
    high += delta;
  }
}

QString axisLabel(double value, int digits) { return QString::number(value, 'g', digits); }

int axisLabelDigits(const QList<double>& ticks) {
  QList<double> sorted = ticks;
  std::sort(sorted.begin(), sorted.end());
  // Equal ticks are removed first, since they would read alike at any precision.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (int digits = 6; digits < 17; ++digits) {
    bool distinct = true;
    for (int i = 1; i < sorted.size() && distinct; ++i)
      distinct = axisLabel(sorted.at(i - 1), digits) != axisLabel(sorted.at(i), digits);
    if (distinct) return digits;
  }
  // When no precision from 6 to 16 tells all the ticks apart, 17 is returned without a further
  // check.
  return 17;
}

}  // namespace plotdata
