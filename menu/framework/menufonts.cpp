#include "menufonts.h"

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
