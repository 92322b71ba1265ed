// Description of a keyword: the ordered "attr = value" items of its "##" lines (or of an
// old positional '#' line), with one getter per attribute.
#pragma once
#include <QString>
#include <QStringList>

class t_keydescr {
public:
  t_keydescr() = default;

  // Builds the items from the "##" lines of a block: every '#' becomes a blank, each line is
  // split at ';', every part is stripped; parts left empty are dropped.
  void parse(const QStringList& lines);
  // Builds the items from an old positional description line ("# widget word word ...").
  // An unknown widget word keeps the item "widget = word" and reports
  // "Wrong keyword description:\n" followed by that item.
  void parseOldLine(const QString& line);

  // Value of ATTRIBUTE (COLUMN 0) or of ATTRIBUTE.COLUMN: the text after the first '=' of the
  // first item that begins with that name, optional white space and '='; empty when absent.
  QString attrValue(const QString& attribute, int column = 0) const;
  // Whether such an item exists.
  bool hasAttr(const QString& attribute, int column = 0) const;

  // The description as "  ## " lines, items joined with "; " while the line's length plus
  // the next item's length stays below 75; each line ends with a line break.
  QString writeLines() const;

  const QStringList& items() const { return items_; }
  void setItems(const QStringList& items) { items_ = items; }

  QString widget() const { return attrValue(QStringLiteral("widget")); }
  QString group() const { return attrValue(QStringLiteral("group")); }
  QString pointer() const { return attrValue(QStringLiteral("pointer")); }
  QString path() const { return attrValue(QStringLiteral("path")); }
  QString ext() const { return attrValue(QStringLiteral("ext")); }
  QString emptyallowed() const { return attrValue(QStringLiteral("emptyallowed")); }
  QString multilineallowed() const { return attrValue(QStringLiteral("multilineallowed")); }
  QString action() const { return attrValue(QStringLiteral("action")); }
  QString activeif() const { return attrValue(QStringLiteral("activeif")); }
  QString updateifsave() const { return attrValue(QStringLiteral("updateifsave")); }
  QString taskhop() const { return attrValue(QStringLiteral("taskhop")); }
  // Largest number of selected entries: 9999 when empty; a text that is no integer gives 0.
  int maxfiles() const;
  // Word N (from 0) of the spinbox range "min max step" as an integer; 1 when missing.
  int range(int n) const;
  QStringList taskhopkeys() const;
  QStringList radiokeys() const;
  QStringList updateifchanged() const;
  // Choices of a combobox: words split at white space, or quoted words when the text holds
  // a double quote.
  QStringList cards() const;
  QString check_type(int column = 0) const;
  int check_strlen(int column = 0) const;  // 0 when empty
  // Whether the limit is given, with its value in VALUE (0 when absent).
  bool check_min(int column, double& value) const;
  bool check_max(int column, double& value) const;
  QString check_countas(int column = 0) const;

  bool noWidget() const { return widget().isEmpty(); }
  bool editable() const { return attrValue(QStringLiteral("editable")) != QLatin1String("false"); }
  bool hasTaskhop() const { return !taskhop().isEmpty(); }

private:
  QStringList list(const QString& attribute) const;
  bool limit(const QString& attribute, int column, double& value) const;
  QStringList items_;
};
