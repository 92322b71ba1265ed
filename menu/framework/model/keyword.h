// One keyword of a keyword file: name, values (what the programs read), display values (what
// its panel field shows), comment lines, description and placement in a panel. Display
// values become values through update and evaluation; dependent keywords learn of changes
// through keyChanged.
#pragma once
#include "keydescr.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

class t_inpfile;
class t_keyword;
class t_linestream;

// What a keyword needs of the keyword file that holds it: the file's other keywords by name
// (dependencies, conditions, pointers, the keywords passed to the auxiliary program) and the
// save of the file. The input file (t_inpfile) implements it.
class t_keyfile {
public:
  virtual ~t_keyfile();
  // First keyword of the file with that name, or null.
  virtual t_keyword* findKeyword(const QString& name) const = 0;
  // Saves the file under its own name; false when that failed.
  virtual bool save() = 0;
};

// What a keyword needs of the panel field that shows it. The widget layer's field implements
// it and registers itself with t_keyword::setField while it exists.
class t_fieldlink {
public:
  virtual ~t_fieldlink();
  // Copies the widget's current state into the keyword's display values.
  virtual void updateKeyword() = 0;
};

class t_keyword : public QObject {
  Q_OBJECT

public:
  // A keyword created by name: no values, empty description, no input file, update state 0.
  explicit t_keyword(const QString& name);
  // A keyword read from a file: FIRSTLINE is the block's already read (stripped) first line;
  // the rest of the block, its end line included, is read from IN. FILE holds the keywords
  // read so far (the dependencies named by updateifchanged are looked up there).
  t_keyword(const QString& firstLine, t_linestream& in, t_keyfile* file);
  ~t_keyword() override;

  // Reads one block (see the constructor); returns nothing, the keyword holds the result.
  void read(const QString& firstLine, t_linestream& in);
  // Writes the block: an empty line, comment lines, name and count, values, description and
  // display lines. An inactive file keyword loses its values first (except SYSOUT) and keeps
  // its file name on a display line.
  QTextStream& write(QTextStream& out);

  const QString& name() const { return name_; }
  // The keyword file that holds the keyword, or null for a keyword created by name.
  t_keyfile* keyFile() const { return file_; }
  // The same file as an input file (null when there is none); defined with t_inpfile.
  t_inpfile* inpFile() const;
  t_fieldlink* field() const { return field_; }
  void setField(t_fieldlink* field) { field_ = field; }

  QString value() const;         // first value, or empty
  QString displayValue() const;  // first display value, or empty
  const QStringList& values() const { return values_; }
  const QStringList& displayValues() const { return displayValues_; }
  const QStringList& lastValues() const { return lastValues_; }
  // File keywords (path attribute other than PTH_ANY) keep only a file's name: the values as
  // the file held them with a folder, until forgetValuesAsRead (the user was told which
  // folder is not used).
  const QStringList& valuesAsRead() const { return valuesAsRead_; }
  void forgetValuesAsRead() { valuesAsRead_.clear(); }
  const QStringList& comments() const { return comments_; }
  void setComments(const QStringList& comments) { comments_ = comments; }
  void setValue(const QString& value);
  void setValues(const QStringList& values);
  // The display values become [TEXT stripped]; with an extension the text loses it.
  void setDisplayValue(const QString& text);
  void setDisplayValues(const QStringList& values) { displayValues_ = values; }
  // Display value from the values: none " ", one the value without its outer quotes (for
  // PTH_ANY with the root directory replaced by "${TL}"), several "SELECTED".
  void displayFromValues();

  t_keydescr& description() { return descr_; }
  const t_keydescr& description() const { return descr_; }
  // Replaces the description by one parsed from an old positional line.
  void setDescription(const QString& oldLine);

  // Directory of the path attribute's keyword with its trailing separator, or empty.
  QString directory() const;
  // "." followed by the value of the ext attribute's menu keyword, or empty.
  QString extension() const;
  // TEXT without its extension (from the first '.' after its last separator on) when the
  // keyword has an extension. An extension that is the keyword's own in another case stays:
  // such a name in a selection field (other2.dat for the extension DAT) was taken from the
  // file system, and the keyword's extension put in its place would name another file where
  // case counts.
  QString withoutExtension(const QString& text) const;
  // The activeif condition (empty or "true": true).
  bool isActive() const;
  // The updateifsave condition ("false" when empty).
  bool updateIfSave() const;

  // Values from the display values. FOLLOW: update a pointed keyword first; RUN: the
  // auxiliary program may run. Returns the auxiliary program's code when one ran, else 0.
  int updateValues(bool follow, bool run);
  // Evaluates the values (directories, extensions, menu variables, pointed keywords).
  void evalValues();
  // Calls the auxiliary program for this keyword with its taskhopkeys; returns its code.
  int runTaskhop();
  // Calls the auxiliary program with ACTION and KEYWORDS and takes its result into this
  // keyword: 0 success, 2 error, 5 fatal or unknown code, 9 not run, 1 file not written.
  int taskhop(const QString& action, const QList<t_keyword*>& keywords);
  // Saves the keyword's input file (t_inpfile::save); false when that failed or there is none.
  bool saveInpFile();

  // 0 no dependencies; 2 dependencies unchanged; 1 a dependency changed.
  int updateState() const { return updateState_; }

  // Placement in a panel (set when the panel is read).
  int panelNumber() const { return panel_; }
  int fieldNumber() const { return fieldNo_; }
  int lineIndex() const { return line_; }
  int startColumn() const { return startCol_; }
  int endColumn() const { return endCol_; }
  const QString& fieldText() const { return fieldText_; }
  void setPlacement(int panel, int field, int line, int startColumn, int endColumn, const QString& text);

signals:
  void keyChanged(t_keyword*);

public slots:
  void slotThisKeyMayChanged();
  void slotThisKeyMayChanged(bool run);
  void slotOtherKeyChanged(t_keyword* other);

private:
  int updateValuesNow(bool follow, bool run);
  void evalValuesNow();
  void completeFileValues();
  // NAME with the extension EXT (".RES"; empty: none) appended unless it holds it already.
  QString completedName(const QString& name, const QString& ext) const;
  // After a read: a file keyword whose display line names another file than its value line
  // (the value line was edited outside the menu) shows the value line's name; the display
  // line is written from it at the next save.
  void displayFromValueLine();
  t_keyword* findPointed(bool inFileFirst) const;
  bool evalTextCondition(const QString& condition) const;

  t_keyfile* file_ = nullptr;
  t_fieldlink* field_ = nullptr;
  QString name_;
  QStringList comments_;
  QStringList values_;
  QStringList lastValues_;
  QStringList valuesAsRead_;
  t_keydescr descr_;
  QStringList displayValues_;
  int updateState_ = 0;
  int panel_ = 0;
  int fieldNo_ = 0;
  int line_ = 0;
  int startCol_ = 0;
  int endCol_ = 0;
  QString fieldText_;
  // Re-entrance guards: a keyword reached again through its own evaluation (a cycle of
  // pointers, dependencies or menu variables) keeps the values it has.
  bool updating_ = false;
  bool evaluating_ = false;
};

inline QTextStream& operator<<(QTextStream& out, t_keyword& key) { return key.write(out); }
