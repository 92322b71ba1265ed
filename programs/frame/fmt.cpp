// Record formatter: parsing of edit-descriptor layouts, writing and reading of
// fixed-column records.  Number output follows the Fortran rules as gfortran
// applies them (checked byte for byte in the tests):
//   Iw[.m]  right-justified, at least m digits, Iw.0 of zero is all blanks;
//   Fw.d    rounded to d decimals (round to nearest, ties of exactly
//           representable values to even), "0." dropped to ".5" only when the
//           field is otherwise too narrow, the sign of negative zero is kept;
//   Ew.d, Dw.d, Ew.dEe  0.ddddE+ee; an exponent beyond 99 takes three digits
//           and loses its letter (+100), beyond 999 the field is asterisks;
//   a number too wide for its field is written as w asterisks; Infinity, Inf
//   and NaN as gfortran writes them.
#include "fmt.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace tl::fmt {

namespace {

enum class Kind { I, F, E, D, A, X, Literal, Slash, Colon, Group };

struct Node {
  Kind kind = Kind::X;
  int repeat = 1;
  int w = -1;  // field width (-1: A without width)
  int d = -1;  // decimals (F, E, D)
  int m = -1;  // minimum digits (Iw.m)
  int e = -1;  // exponent digits (Ew.dEe)
  std::string text;  // literal
  std::vector<Node> children;
};

bool isData(Kind k) { return k == Kind::I || k == Kind::F || k == Kind::E || k == Kind::D || k == Kind::A; }

struct Layout {
  std::vector<Node> top;
  std::size_t revert = 0;  // first top-level node used after reversion
  bool hasData = false;
};

// ---------------------------------------------------------------------------
// Parsing

class Parser {
 public:
  explicit Parser(std::string_view layout) : src_(layout) {}

  Layout parse() {
    Layout out;
    skipBlanks();
    if (!eat('(')) fail("layout must begin with '('");
    out.top = list();
    skipBlanks();
    if (pos_ != src_.size()) fail("text after the closing ')'");
    out.revert = 0;
    for (std::size_t i = 0; i < out.top.size(); ++i)
      if (out.top[i].kind == Kind::Group) out.revert = i;
    out.hasData = anyData(out.top);
    if (passCost(out.top) > kMaxPassCost) fail("repeat counts too large (one pass over a million steps)");
    return out;
  }

 private:
  std::string_view src_;
  std::size_t pos_ = 0;

  [[noreturn]] void fail(const std::string& why) const {
    throw std::invalid_argument("tl::fmt: " + why + " in layout \"" + std::string(src_) + "\" at column " +
                                std::to_string(pos_ + 1));
  }
  void skipBlanks() {
    while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skipBlanks();
    return pos_ < src_.size() ? src_[pos_] : '\0';
  }
  bool eat(char c) {
    if (peek() == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
  bool isDigit() {
    char c = peek();
    return c >= '0' && c <= '9';
  }
  // Unsigned number (blanks inside are insignificant, as in Fortran layouts).
  int number() {
    if (!isDigit()) fail("number expected");
    long v = 0;
    while (isDigit()) {
      v = v * 10 + (src_[pos_++] - '0');
      if (v > 100000) fail("number too large");
    }
    return static_cast<int>(v);
  }
  // Steps and columns of one pass over NODES (repeat counts multiplied out, in
  // floating point so that nested counts cannot overflow).  The writer and the
  // reader walk repeat counts one by one, so a pass is bounded to keep every
  // layout quick.
  static constexpr double kMaxPassCost = 1e6;
  static double passCost(const std::vector<Node>& nodes) {
    double cost = 0;
    for (const auto& n : nodes) {
      double one = 1;
      if (n.kind == Kind::Group) one += passCost(n.children);
      else if (n.kind == Kind::Literal) one += static_cast<double>(n.text.size());
      else if (n.w > 0) one += n.w;
      cost += n.repeat * one;
    }
    return cost;
  }
  static bool anyData(const std::vector<Node>& nodes) {
    for (const auto& n : nodes)
      if (isData(n.kind) || (n.kind == Kind::Group && anyData(n.children))) return true;
    return false;
  }

  std::vector<Node> list() {
    std::vector<Node> nodes;
    for (;;) {
      char c = peek();
      if (c == '\0') fail("missing ')'");
      if (c == ')') {
        ++pos_;
        return nodes;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      nodes.push_back(item());
    }
  }

  Node item() {
    Node n;
    bool counted = false;
    if (isDigit()) {
      n.repeat = number();
      counted = true;
      if (n.repeat == 0) fail("repeat count 0");
    }
    char c = upper(peek());
    if (c == '(') {
      ++pos_;
      n.kind = Kind::Group;
      n.children = list();
      return n;
    }
    if (c == '\'' || c == '"') {
      if (counted) fail("repeat count before a literal");
      n.kind = Kind::Literal;
      n.text = literal();
      return n;
    }
    ++pos_;
    switch (c) {
      case '/':
        n.kind = Kind::Slash;
        return n;
      case ':':
        if (counted) fail("repeat count before ':'");
        n.kind = Kind::Colon;
        return n;
      case 'X':
        n.kind = Kind::X;
        n.w = counted ? n.repeat : 1;
        n.repeat = 1;
        return n;
      case 'I':
        n.kind = Kind::I;
        n.w = width();
        if (eat('.')) n.m = number();
        return n;
      case 'F':
      case 'E':
      case 'D':
        n.kind = c == 'F' ? Kind::F : c == 'E' ? Kind::E : Kind::D;
        n.w = width();
        if (!eat('.')) fail(std::string("'.d' expected after ") + c);
        n.d = number();
        if (n.kind != Kind::F && n.d == 0) fail("exponent form needs d > 0");
        if (n.kind == Kind::E && upper(peek()) == 'E') {
          ++pos_;
          n.e = number();
          if (n.e == 0) fail("exponent width 0");
        }
        return n;
      case 'A':
        n.kind = Kind::A;
        if (isDigit()) n.w = width();
        return n;
      default:
        --pos_;
        fail(std::string("unsupported edit descriptor '") + src_[pos_] + "'");
    }
  }

  int width() {
    int w = number();
    if (w == 0) fail("field width 0");
    return w;
  }

  std::string literal() {
    char q = src_[pos_++];
    std::string s;
    for (;;) {
      if (pos_ >= src_.size()) fail("unterminated literal");
      char c = src_[pos_++];
      if (c == q) {
        if (pos_ < src_.size() && src_[pos_] == q) {
          s += q;
          ++pos_;
          continue;
        }
        return s;
      }
      s += c;
    }
  }
};

// Parsed layouts are kept per thread: programs write the same layouts many times.
const Layout& layoutFor(std::string_view text) {
  thread_local std::unordered_map<std::string, std::unique_ptr<Layout>> cache;
  std::string key(text);
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  auto parsed = std::make_unique<Layout>(Parser(text).parse());
  if (cache.size() > 4096) cache.clear();
  return *cache.emplace(std::move(key), std::move(parsed)).first->second;
}

// Walks a layout in Fortran order: repeat counts, groups, and reversion to the
// last top-level group (with its repeat count) on a new record while items
// remain.  Stops at a data descriptor (or ':') when no item is left.
template <class Visitor>
class Walker {
 public:
  Walker(const Layout& l, std::size_t nItems, Visitor& v) : layout_(l), n_(nItems), v_(v) {}

  // Returns the visitor's first non-zero status, else 0.
  int run() {
    std::size_t start = 0;
    for (;;) {
      std::size_t before = used_;
      int rc = list(layout_.top, start);
      if (rc != 0) return rc == kStop ? 0 : rc;
      if (used_ >= n_) return 0;
      if (!layout_.hasData || used_ == before)
        throw std::invalid_argument("tl::fmt: items left but the layout has no data descriptor to take them");
      rc = v_.newRecord();
      if (rc != 0) return rc;
      start = layout_.revert;
    }
  }

 private:
  static constexpr int kStop = INT_MIN;
  const Layout& layout_;
  std::size_t n_;
  Visitor& v_;
  std::size_t used_ = 0;

  int list(const std::vector<Node>& nodes, std::size_t start) {
    for (std::size_t i = start; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      for (int r = 0; r < n.repeat; ++r) {
        int rc = 0;
        switch (n.kind) {
          case Kind::Group:
            rc = list(n.children, 0);
            break;
          case Kind::Slash:
            rc = v_.newRecord();
            break;
          case Kind::Colon:
            if (used_ >= n_) return kStop;
            break;
          case Kind::X:
            v_.skip(n.w);
            break;
          case Kind::Literal:
            v_.literal(n.text);
            break;
          default:
            if (used_ >= n_) return kStop;
            rc = v_.data(n, used_++);
        }
        if (rc != 0) return rc;
      }
    }
    return 0;
  }
};

// ---------------------------------------------------------------------------
// Number output

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

std::string rightJustify(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string formatInt(long long v, int w, int m) {
  bool neg = v < 0;
  unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = (m == 0 && mag == 0) ? std::string() : std::to_string(mag);
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  return rightJustify((neg ? "-" : "") + digits, w);
}

// Infinity and NaN as gfortran writes them.
std::string formatNonFinite(double x, int w) {
  if (w < 3) return stars(w);
  if (std::isnan(x)) return rightJustify("NaN", w);
  bool neg = std::signbit(x);
  if (!neg) return rightJustify(w >= 8 ? "Infinity" : "Inf", w);
  if (w == 3) return stars(w);
  return rightJustify(w >= 9 ? "-Infinity" : "-Inf", w);
}

std::string printfDouble(const char* spec, int prec, double x) {
  char small[128];
  int n = std::snprintf(small, sizeof small, spec, prec, x);
  if (n < static_cast<int>(sizeof small)) return std::string(small, static_cast<std::size_t>(n));
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(&big[0], big.size(), spec, prec, x);
  big.resize(static_cast<std::size_t>(n));
  return big;
}

std::string formatF(double x, int w, int d) {
  if (!std::isfinite(x)) return formatNonFinite(x, w);
  // "%#.*f" rounds the exact binary value correctly and keeps the point for d = 0.
  std::string s = printfDouble("%#.*f", d, x);
  if (static_cast<int>(s.size()) > w && d > 0) {
    std::size_t z = (s[0] == '-') ? 1 : 0;
    if (s.compare(z, 2, "0.") == 0) s.erase(z, 1);
  }
  return rightJustify(s, w);
}

std::string formatE(double x, int w, int d, int e, char letter) {
  if (!std::isfinite(x)) return formatNonFinite(x, w);
  std::string digits;
  long exponent = 0;
  if (x == 0) {
    digits.assign(static_cast<std::size_t>(d), '0');
  } else {
    // d significant digits as D.DDDe+XX; the layout's form is 0.DDDD with the exponent one higher.
    std::string s = printfDouble("%.*e", d - 1, std::fabs(x));
    std::size_t ePos = s.find('e');
    digits = s.substr(0, 1) + (d > 1 ? s.substr(2, ePos - 2) : std::string());
    exponent = std::strtol(s.c_str() + ePos + 1, nullptr, 10) + 1;
  }
  long mag = std::labs(exponent);
  std::string expo;
  char sign = exponent < 0 ? '-' : '+';
  if (e > 0) {
    std::string ed = std::to_string(mag);
    if (static_cast<int>(ed.size()) > e) return stars(w);
    expo = std::string(1, letter) + sign + std::string(static_cast<std::size_t>(e) - ed.size(), '0') + ed;
  } else if (mag <= 99) {
    expo = std::string(1, letter) + sign + (mag < 10 ? "0" : "") + std::to_string(mag);
  } else if (mag <= 999) {
    expo = std::string(1, sign) + std::to_string(mag);
  } else {
    return stars(w);
  }
  std::string out = std::string(std::signbit(x) ? "-" : "") + "0." + digits + expo;
  if (static_cast<int>(out.size()) > w) {
    std::size_t z = out[0] == '-' ? 1 : 0;
    out.erase(z, 1);
  }
  return rightJustify(out, w);
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::I: return "I";
    case Kind::F: return "F";
    case Kind::E: return "E";
    case Kind::D: return "D";
    default: return "A";
  }
}

// ---------------------------------------------------------------------------
// Writing

struct WriteVisitor {
  const std::vector<Value>& items;
  std::vector<std::string> records;
  std::string cur;
  std::size_t pos = 0;

  void put(const std::string& s) {
    if (cur.size() < pos) cur.resize(pos, ' ');
    cur.replace(pos, std::min(s.size(), cur.size() - pos), s);
    pos += s.size();
  }
  int newRecord() {
    records.push_back(std::move(cur));
    cur.clear();
    pos = 0;
    return 0;
  }
  void skip(int n) { pos += static_cast<std::size_t>(n); }
  void literal(const std::string& s) { put(s); }

  [[noreturn]] void mismatch(const Node& n, std::size_t index) {
    throw std::invalid_argument(std::string("tl::fmt: item ") + std::to_string(index + 1) +
                                " does not match edit descriptor " + kindName(n.kind));
  }

  int data(const Node& n, std::size_t index) {
    const Value& v = items[index];
    if (n.kind == Kind::A) {
      if (const auto* t = std::get_if<Text>(&v)) {
        // A value of a declared length: right-justified in a wider field, its
        // leftmost w characters in a narrower one.
        std::string full = t->text.substr(0, t->length);
        full.resize(t->length, ' ');
        const std::size_t w = n.w < 0 ? full.size() : static_cast<std::size_t>(n.w);
        put(w >= full.size() ? std::string(w - full.size(), ' ') + full : full.substr(0, w));
        return 0;
      }
      const auto* s = std::get_if<std::string>(&v);
      if (!s) mismatch(n, index);
      // Texts are held without their trailing blanks: Aw pads them on the right.
      if (n.w < 0)
        put(*s);
      else
        put(s->size() >= static_cast<std::size_t>(n.w) ? s->substr(0, static_cast<std::size_t>(n.w))
                                                        : *s + std::string(static_cast<std::size_t>(n.w) - s->size(), ' '));
      return 0;
    }
    if (n.kind == Kind::I) {
      const auto* i = std::get_if<long long>(&v);
      if (!i) mismatch(n, index);
      put(formatInt(*i, n.w, n.m));
      return 0;
    }
    double x;
    if (const auto* r = std::get_if<double>(&v))
      x = *r;
    else if (const auto* i = std::get_if<long long>(&v))
      x = static_cast<double>(*i);
    else
      mismatch(n, index);
    if (n.kind == Kind::F)
      put(formatF(x, n.w, n.d));
    else
      put(formatE(x, n.w, n.d, n.e, n.kind == Kind::D ? 'D' : 'E'));
    return 0;
  }
};

// ---------------------------------------------------------------------------
// Reading

std::string noBlanks(const std::string& field) {
  std::string s;
  for (char c : field)
    if (c != ' ' && c != '\t') s += c;
  return s;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

bool parseInteger(const std::string& field, long long& out) {
  std::string s = noBlanks(field);
  if (s.empty()) {
    out = 0;
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  if (i >= s.size()) return false;
  unsigned long long mag = 0;
  const unsigned long long limit = neg ? 0ULL - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
  for (; i < s.size(); ++i) {
    if (!digit(s[i])) return false;
    unsigned dg = static_cast<unsigned>(s[i] - '0');
    if (mag > (limit - dg) / 10) return false;
    mag = mag * 10 + dg;
  }
  out = neg ? static_cast<long long>(0ULL - mag) : static_cast<long long>(mag);
  return true;
}

// Real field: blanks ignored, all-blank reads 0; mantissa with optional point
// (none: d implied decimals); exponent E, D or Q with optional sign, or a bare
// signed exponent (1.0+05).  Unlike gfortran, a number beyond the range of
// doubles (which gfortran reads as Infinity), an exponent beyond 9999 and a
// mantissa without digits are no valid number.
bool parseReal(const std::string& field, int d, double& out) {
  std::string s = noBlanks(field);
  if (s.empty()) {
    out = 0;
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  std::string digits;
  long fraction = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (digit(c)) {
      digits += c;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return false;
  long exponent = 0;
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') ++i;
    else if (c != '+' && c != '-') return false;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!digit(s[i])) return false;
      exponent = exponent * 10 + (s[i] - '0');
      if (exponent > 9999) return false;  // far beyond any double: a damaged field
    }
    if (eneg) exponent = -exponent;
  }
  long scale = exponent - (point ? fraction : d);
  std::string text = (neg ? "-" : "") + digits + "e" + std::to_string(scale);
  double v = std::strtod(text.c_str(), nullptr);
  if (std::isinf(v)) return false;
  out = v;
  return true;
}

// Records come either from a list (a record is looked at only when a field
// needs it) or one at a time from a source (every '/' and every reversion
// fetches the next record, as a Fortran READ consumes them).
struct ReadVisitor {
  ReadVisitor(const std::vector<std::string>* r, const RecordSource* s, const std::vector<Target>& t)
      : records(r), source(s), targets(t) {}
  const std::vector<std::string>* records;
  const RecordSource* source;
  const std::vector<Target>& targets;
  std::size_t rec = 0;
  std::size_t pos = 0;
  std::string current;

  int newRecord() {
    pos = 0;
    if (source) return (*source)(current) ? 0 : -1;
    ++rec;
    return 0;
  }
  void skip(int n) { pos += static_cast<std::size_t>(n); }
  // A literal in a layout used for reading skips its columns.
  void literal(const std::string& s) { pos += s.size(); }
  bool haveRecord() const { return source || rec < records->size(); }
  const std::string& record() const { return source ? current : (*records)[rec]; }

  // The next W columns (W < 0: the rest of the record), blank-padded.
  std::string take(int w) {
    const std::string& r = record();
    std::string f = pos < r.size() ? r.substr(pos, w < 0 ? std::string::npos : static_cast<std::size_t>(w)) : "";
    if (w >= 0) {
      f.resize(static_cast<std::size_t>(w), ' ');
      pos += static_cast<std::size_t>(w);
    } else {
      pos = std::max(pos, r.size());
    }
    return f;
  }

  [[noreturn]] void mismatch(const Node& n, std::size_t index) {
    throw std::invalid_argument(std::string("tl::fmt: target ") + std::to_string(index + 1) +
                                " does not match edit descriptor " + kindName(n.kind));
  }

  int data(const Node& n, std::size_t index) {
    if (!haveRecord()) return -1;
    const Target& t = targets[index];
    int bad = static_cast<int>(index) + 1;
    std::string f = take(n.w);
    if (n.kind == Kind::A) {
      auto* s = std::get_if<std::string*>(&t);
      if (!s) mismatch(n, index);
      std::size_t end = f.find_last_not_of(' ');
      **s = end == std::string::npos ? std::string() : f.substr(0, end + 1);
      return 0;
    }
    if (n.kind == Kind::I) {
      long long v;
      if (auto* p = std::get_if<long long*>(&t)) {
        if (!parseInteger(f, v)) return bad;
        **p = v;
      } else if (auto* q = std::get_if<int*>(&t)) {
        if (!parseInteger(f, v) || v < INT_MIN || v > INT_MAX) return bad;
        **q = static_cast<int>(v);
      } else {
        mismatch(n, index);
      }
      return 0;
    }
    double v;
    if (auto* p = std::get_if<double*>(&t)) {
      if (!parseReal(f, n.d, v)) return bad;
      **p = v;
    } else if (auto* q = std::get_if<float*>(&t)) {
      if (!parseReal(f, n.d, v) || std::fabs(v) > std::numeric_limits<float>::max()) return bad;
      **q = static_cast<float>(v);
    } else {
      mismatch(n, index);
    }
    return 0;
  }
};

}  // namespace

std::vector<std::string> writeRecords(std::string_view layout, const Values& values) {
  const Layout& l = layoutFor(layout);
  WriteVisitor v{values.items(), {}, {}, 0};
  Walker<WriteVisitor>(l, values.items().size(), v).run();
  v.records.push_back(std::move(v.cur));
  return std::move(v.records);
}

std::string write(std::string_view layout, const Values& values) {
  std::vector<std::string> recs = writeRecords(layout, values);
  std::string out;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (i) out += '\n';
    out += recs[i];
  }
  return out;
}

int readRecords(std::string_view layout, const std::vector<std::string>& records, const std::vector<Target>& targets) {
  const Layout& l = layoutFor(layout);
  if (records.empty()) return -1;
  ReadVisitor v{&records, nullptr, targets};
  return Walker<ReadVisitor>(l, targets.size(), v).run();
}

int readFrom(std::string_view layout, const RecordSource& next, const std::vector<Target>& targets) {
  const Layout& l = layoutFor(layout);
  ReadVisitor v{nullptr, &next, targets};
  if (!next(v.current)) return -1;
  return Walker<ReadVisitor>(l, targets.size(), v).run();
}

int read(std::string_view layout, const std::string& record, const std::vector<Target>& targets) {
  return readRecords(layout, std::vector<std::string>{record}, targets);
}

}  // namespace tl::fmt
