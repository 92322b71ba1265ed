// Checks of a keyword's values against its description attributes (check_type, check_strlen,
// check_min, check_max, check_countas, emptyallowed, multilineallowed, maxfiles), as the panel
// check runs them before a panel is left. Plain functions without widgets.
#pragma once
#include <QString>

class t_keyword;

// Decimal integer (optional sign; surrounding white space allowed).
bool isIntegerText(const QString& text);
// Real number; every 'd' and 'D' counts as the exponent letter 'e'. Only finite numbers.
bool isRealText(const QString& text, double* value = nullptr);
// Three integers split at white space: year (any), month 1..12, day 1..31.
bool isDateText(const QString& text);
// Three integers split at white space: hour (any), minute 0..59, second 0..59.
bool isTimeText(const QString& text);

// One complaint about TEXT as value of KEY in column COLUMN (0 for a single value, 1, 2, ...
// for the columns of a uniline row), or an empty text. The first failing test gives the
// complaint: length ("\nInput value too long: "), existence of a selected file ("\nFile does
// not exist: "), type ("\nField <text> is not integer|real|date|time"), minimum and maximum
// ("\nInput value out of range: ").
QString validateText(const t_keyword& key, const QString& text, int column);

// The complaints about KEY's values, with their heading, ready to be appended to the panel's
// check text; empty when there is none. KEY's values are updated (the auxiliary program runs
// unless the widget is "uniline") and evaluated first, and so is a check_countas keyword.
QString checkKeyword(t_keyword& key);

// A check text with more than 10 line breaks is cut before its 10th line break and gets
// "\n... \n(List of messages truncated)" appended.
QString truncateCheckText(const QString& text);
