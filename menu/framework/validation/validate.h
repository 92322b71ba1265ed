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

// The words that name KEY's field on its panel: the text before the field back to the
// previous field (else the text after it up to the next field, else the text at the start of
// its line, which heads a row of a table), after the heading of an
// indented line (the nearest line above that is indented less); for COLUMN k > 0 of a uniline
// row the heading written above the column. The keyword's name when the panel says nothing.
QString fieldLabel(const t_keyword& key, int column);

// What fits into column COLUMN of KEY, from its description: type, range, choices, length,
// joined by ", " ("a real number from 0 to 0.99"); empty when nothing is
// said.
QString allowedText(const t_keyword& key, int column);

// Complaints about folders typed into a file field that the value does not keep: a field with
// a path attribute (other than PTH_ANY) takes the file's name into the directory of that
// attribute, whatever folder the text names. One complaint "\nFolder not used: " + folder per
// such value, with the field's label and where the file is on a line of its own.
// Folders read from the file with a value (the file keeps only the file's name) count as
// typed.
QString droppedFolders(const t_keyword& key);

// The folder complaints of droppedFolders under the keyword's heading, as checkKeyword gives
// them, KEY's values evaluated first (unless an auxiliary program makes them); empty when
// there is none.
QString checkFolders(t_keyword& key);

// After the user was told of them (and chose to go on): the shown values of KEY that named a
// folder not used become the file's name alone, so that the field shows the file the run will
// use and no later check tells it again; the folders read from the file are forgotten. True
// when anything was told of KEY.
bool showUsedFiles(t_keyword& key);

// The complaints about KEY's values, with their heading, ready to be appended to the panel's
// check text; empty when there is none. Under every complaint stand, on a line of their own
// indented by two blanks, the field's label and what fits (fieldLabel, allowedText). KEY's values are updated (the auxiliary program runs
// unless the widget is "uniline") and evaluated first, and so is a check_countas keyword.
QString checkKeyword(t_keyword& key);

// A check text with more than 10 line breaks is cut before its 10th line break and gets
// "\n... \n(List of messages truncated)" appended.
QString truncateCheckText(const QString& text);
