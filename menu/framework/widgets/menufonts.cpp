#include "menufonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace {

QFont fonts[3];

QFont fromSpec(const t_fontspec& spec) {
  QFont f(spec.family, spec.pointSize, QFont::Normal, false);
  return f;
}

void applyStyle(QFont& f, const t_fontspec& spec) {
  if (spec.bold) f.setWeight(QFont::Bold);
  f.setItalic(spec.italic);
  f.setStrikeOut(spec.strikeOut);
  f.setUnderline(spec.underline);
}

}  // namespace

bool isProportional(const QFont& font) {
  const QFontMetrics fm(font);
  return fm.horizontalAdvance(QLatin1Char('i')) != fm.horizontalAdvance(QLatin1Char('W'));
}

void readMenuFonts() {
  t_menuconf& conf = menuConf();
  if (conf.fontsRead()) return;
  for (int k = 0; k < 3; ++k) {
    const auto kind = static_cast<t_menuconf::fontKind>(k);
    const t_fontspec spec = conf.fontSpec(kind);
    QFont f = fromSpec(spec);
    if (kind != t_menuconf::baseFont && isProportional(f))
      f = QFont(QStringLiteral("Courier"), kind == t_menuconf::largeFont ? 14 : 12, QFont::Normal, false);
    applyStyle(f, spec);
    fonts[k] = f;
  }
  conf.setFontsRead(true);
}

void resetMenuFonts() {
  menuConf().setFontsRead(false);
  for (QFont& f : fonts) f = QFont();
}

QFont menuFont(t_menuconf::fontKind kind) {
  readMenuFonts();
  return fonts[kind];
}

void saveMenuFont(t_menuconf::fontKind kind, const QFont& font) {
  fonts[kind] = font;
  t_fontspec spec;
  spec.family = font.family();
  spec.pointSize = font.pointSize();
  spec.bold = font.weight() > QFont::Normal;
  spec.italic = font.italic();
  spec.strikeOut = font.strikeOut();
  spec.underline = font.underline();
  menuConf().saveFontSpec(kind, spec);
}

QFont fontForDialog(const QFont& font) {
  // The font dialog picks its style by the font's style name; a font built from family, size,
  // weight and slant has none, and the dialog then falls back to the first style it lists
  // ("Oblique" for some families), so that OK without a change would return another font.
  // Name the style of the family that has the font's weight and slant.
  // A family that is not installed is shown in the font the system substitutes: that one.
  QFont f = font;
  const QFontDatabase db;
  if (!db.families().contains(f.family())) f.setFamily(QFontInfo(font).family());
  if (!f.styleName().isEmpty()) return f;
  const QString family = f.family();
  QString best;
  int bestDistance = 1 << 30;
  for (const QString& style : db.styles(family)) {
    // Slanted: italic or oblique (QFontDatabase::italic knows only italic).
    const QFont candidate = db.font(family, style, qMax(1, font.pointSize()));
    if (candidate.italic() != font.italic()) continue;
    const int distance = qAbs(candidate.weight() - font.weight());
    if (distance < bestDistance) {
      bestDistance = distance;
      best = style;
    }
  }
  if (!best.isEmpty()) f.setStyleName(best);
  return f;
}

bool sameFontChoice(const QFont& a, const QFont& b) {
  return a.family() == b.family() && a.pointSize() == b.pointSize() && a.weight() == b.weight() &&
         a.italic() == b.italic() && a.strikeOut() == b.strikeOut() && a.underline() == b.underline();
}
