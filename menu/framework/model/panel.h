// One panel of an input file: its raw lines, field placement and visibility condition (the
// condition language is condition.h's).
#pragma once
#include "condition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

class t_keyword;
class t_linestream;

class t_panel {
public:
  // Reads the panel that begins with HEADLINE from IN (body lines up to END_PANEL) and
  // places its fields on the keywords of KEYWORDS; NUMBER counts from 1.
  t_panel(const QString& headLine, t_linestream& in, const QList<t_keyword*>& keywords, int number);

  // Two empty lines, then every raw line and a line break.
  QTextStream& write(QTextStream& out) const;
  // Updates the condition's keywords and evaluates the condition on their display values.
  bool isVisible() const;

  int number() const { return number_; }
  int width() const { return width_; }
  int fieldCount() const { return fieldCount_; }
  const QStringList& lines() const { return lines_; }
  // Field names of the panel that name no keyword of the file, each after one blank.
  const QString& namesNotFound() const { return notFound_; }
  const QList<t_keyword*>& conditionKeywords() const { return condKeys_; }
  const QStringList& conditionOperators() const { return operators_; }
  const QStringList& conditionValues() const { return values_; }
  const QStringList& conditionConnectors() const { return connectors_; }

private:
  void layoutLine(int index, const QList<t_keyword*>& keywords);

  int number_;
  int width_ = 0;
  int fieldCount_ = 0;
  QStringList lines_;
  QList<t_keyword*> condKeys_;
  QStringList operators_;
  QStringList values_;
  QStringList connectors_;
  QString notFound_;
};

inline QTextStream& operator<<(QTextStream& out, const t_panel& panel) { return panel.write(out); }
