// The menu's three fonts (base: menu and status bar; large: panel text; small: browser text),
// built from the font keywords of the menu files.
#pragma once
#include "menuconf.h"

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
// FONT with the style name of its family that matches its weight and slant, as the font dialog
// needs it to show FONT's own style as chosen (FONT itself when it names a style already).
QFont fontForDialog(const QFont& font);
