// The condition language of panel head lines and of the activeif and updateifsave
// attributes: terms of a keyword name, an operator and a value, joined by connectors.
#pragma once
#include <QString>
#include <QStringList>

// Appends the terms of a condition (a panel head line, or an activeif/updateifsave text):
// keyword names, operators, values ("_" stands for the empty value) and the connectors
// between terms. '#' and "BEGIN_PANEL" count as blanks.
void readCondition(const QString& line, QStringList& names, QStringList& operators, QStringList& values,
                   QStringList& connectors);

// Truth of a condition given the current value of every term's keyword ("*": the term is
// true). Terms combine left to right without precedence: "OR" or, any other connector and.
// An unknown operator is reported ("Unknown operator: ") and its term counts as true.
bool evalCondition(const QStringList& current, const QStringList& operators, const QStringList& values,
                   const QStringList& connectors);
