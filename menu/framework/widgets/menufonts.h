// The menu's three fonts (base: menu and status bar; large: panel text; small: browser text),
// built from the font keywords of the menu files.
#pragma once
#include "model/menuconf.h"

#include <QFont>

// Reads the three fonts once (later calls do nothing): family and size from the font
// keywords with their defaults; a large or small font whose 'i' and 'W' differ in width
// (proportional) is replaced by Courier of 14 or 12 points; then bold, italic, strike-out and
// underline.
void readMenuFonts();
// Forgets the fonts read (tests, and after the menu files changed their font keywords).
void resetMenuFonts();
// The font of KIND (readMenuFonts first).
QFont menuFont(t_menuconf::fontKind kind);
// Stores FONT as the font of KIND and writes its six keywords.
void saveMenuFont(t_menuconf::fontKind kind, const QFont& font);
// Whether FONT has characters of different widths ('i' against 'W').
bool isProportional(const QFont& font);
// FONT as the font dialog is to show it: the family the system shows for it (a family that is
// not installed is replaced) with the style name that matches its weight and slant, so that
// the dialog starts on FONT's own style.
QFont fontForDialog(const QFont& font);
// Whether the font dialog returned the font it started with (family, size, weight, slant,
// strike-out, underline): OK without a change.
bool sameFontChoice(const QFont& a, const QFont& b);
