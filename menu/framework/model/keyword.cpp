#include "keyword.h"

#include "condition.h"
#include "menulookup.h"
#include "base/fileutil.h"
#include "base/message.h"
#include "base/namedrefs.h"

#include <QDir>
#include <QRegExp>

t_fieldlink::~t_fieldlink() = default;
t_keyfile::~t_keyfile() = default;

namespace {
const QString kUniline = QStringLiteral("uniline");
const QString kInitmenu = QStringLiteral("initmenu");
const QString kSelwin = QStringLiteral("selwin");
const QString kLineedit = QStringLiteral("lineedit");
const QString kPathAny = QStringLiteral("PTH_ANY");
const QString kSelected = QStringLiteral("SELECTED");
const QString kFirst = QStringLiteral("$first");

// A value as the file holds it: surrounding white space removed, a double quote in the
// first and in the last position turned into a blank, white space removed again.
QString decodeValue(const QString& text) {
  QString v = text.trimmed();
  if (v.startsWith(QLatin1Char('"'))) v[0] = QLatin1Char(' ');
  if (v.endsWith(QLatin1Char('"'))) v[v.length() - 1] = QLatin1Char(' ');
  return v.trimmed();
}

// A value as the writer puts it: stripped, framed by double quotes unless it already
// begins or ends with one.
QString encodeValue(const QString& value) {
  const QString v = value.trimmed();
  const bool open = v.startsWith(QLatin1Char('"'));
  const bool close = v.endsWith(QLatin1Char('"'));
  return (open ? QString() : QStringLiteral("\"")) + v + (close ? QString() : QStringLiteral("\""));
}

// TEXT without the part from the first '.' after its last separator on.
QString cutExtension(const QString& text) {
  const int sep = qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
  const int dot = text.indexOf(QLatin1Char('.'), sep + 1);
  return dot < 0 ? text : text.left(dot);
}
}  // namespace

t_keyword::t_keyword(const QString& name) : name_(name) {}

t_keyword::t_keyword(const QString& firstLine, t_linestream& in, t_keyfile* file) : file_(file) {
  read(firstLine, in);
  const QStringList deps = descr_.updateifchanged();
  if (!deps.isEmpty()) {
    updateState_ = 2;
    if (file_) {
      for (const QString& dep : deps) {
        t_keyword* other = file_->findKeyword(dep);
        if (other) connect(other, &t_keyword::keyChanged, this, &t_keyword::slotOtherKeyChanged);
      }
    }
  }
}

t_keyword::~t_keyword() = default;

void t_keyword::read(const QString& firstLine, t_linestream& in) {
  // Comment lines; empty lines before and between them are skipped. When the file ends
  // among them, they are comment lines after the last block: the keyword keeps them with an
  // empty name and writes nothing but them (taking the last one as a name line would lose it
  // and add a keyword "!").
  QString line = firstLine.trimmed();
  while (line.isEmpty() || line.startsWith(QLatin1Char('!'))) {
    if (line.startsWith(QLatin1Char('!'))) comments_ << line;
    if (in.atEnd()) return;
    line = in.readLine().trimmed();
  }

  // Name line: name, count, and for a count of 1 the value.
  int i = 0;
  while (i < line.length() && !line.at(i).isSpace()) ++i;
  name_ = line.left(i);
  while (i < line.length() && line.at(i).isSpace()) ++i;
  int digitsEnd = i;
  if (digitsEnd < line.length() && (line.at(digitsEnd) == QLatin1Char('+') || line.at(digitsEnd) == QLatin1Char('-')))
    ++digitsEnd;
  const int digitsStart = digitsEnd;
  while (digitsEnd < line.length() && line.at(digitsEnd).isDigit() && line.at(digitsEnd).unicode() < 128) ++digitsEnd;
  int count = 0;
  if (digitsEnd > digitsStart) count = leadingInt(line.mid(i, digitsEnd - i));
  if (count == 1) {
    values_ << decodeValue(line.mid(digitsEnd));
  } else {
    for (int k = 0; k < count && !in.atEnd(); ++k) values_ << decodeValue(in.readLine());
  }

  // Description: "##" lines, or else one old positional '#' line.
  QStringList descrLines;
  line = in.readLine().trimmed();
  while (line.startsWith(QLatin1String("##"))) {
    descrLines << line;
    line = in.readLine().trimmed();
  }
  if (!descrLines.isEmpty()) {
    descr_.parse(descrLines);
  } else if (line.startsWith(QLatin1Char('#'))) {
    descr_.parseOldLine(line);
    line = in.readLine().trimmed();
  }

  const QString widget = descr_.widget();
  if (widget == kUniline) {
    if (values_.isEmpty()) values_ << QString();
    for (QString& v : values_) v = QLatin1Char('"') + v + QLatin1Char('"');
  }

  lastValues_ = values_;
  const QString path = descr_.path();
  if (!path.isEmpty() && path != kPathAny) {
    for (QString& v : values_) {
      const QString name = stripPath(v);
      if (name != v.trimmed()) valuesAsRead_ << v.trimmed();
      v = name;
    }
  }

  // Display values; the line after them is the block's end line, consumed with the block.
  if (!widget.isEmpty() && widget != kInitmenu) {
    while (line.startsWith(QLatin1Char('#'))) {
      QString d = line;
      d.remove(QLatin1Char('#'));
      displayValues_ << d.trimmed();
      line = in.readLine().trimmed();
    }
    if (displayValues_.isEmpty()) displayValues_ = values_;
    displayFromValueLine();
  }
}

void t_keyword::displayFromValueLine() {
  // Only a file keyword whose field shows one plain name: a name with menu variables, a
  // wildcard, "SELECTED" or "$first" is the template that the values are made from at every
  // save; SYSOUT's value is the generated output name; a pointed or computed keyword takes
  // its values from elsewhere; no value at all is an inactive keyword's, whose name the
  // display line keeps.
  const QString widget = descr_.widget();
  const QString path = descr_.path();
  if ((widget != kLineedit && widget != kSelwin) || path.isEmpty() || path == kPathAny) return;
  if (!descr_.pointer().isEmpty() || descr_.hasTaskhop() || name_ == QLatin1String("SYSOUT")) return;
  if (values_.size() != 1 || displayValues_.size() != 1) return;
  const QString shown = displayValues_.first();
  if (shown.contains(QLatin1Char('$')) || isWildcardText(shown) || shown == kSelected) return;
  // The extension as read from the menu files, without a message for a missing keyword and
  // without running an auxiliary program while the file is read (the save reports those).
  QString ext;
  if (!descr_.ext().isEmpty()) {
    if (const t_keyword* e = menuLookup().findKeywordSilently(descr_.ext())) {
      ext = e->value().trimmed();
      menuLookup().substitute(ext);
      if (!ext.isEmpty()) ext.prepend(QLatin1Char('.'));
    }
  }
  // A name as the field shows it: a line edit drops any extension when the keyword has one,
  // a selection field keeps a name whose extension is the keyword's own in another case.
  auto asShown = [&](const QString& name) {
    if (name.isEmpty() || ext.isEmpty()) return name;
    QString own;
    const QString stem = stripExtension(name, &own);
    if (widget == kSelwin && own != ext.mid(1) && own.compare(ext.mid(1), Qt::CaseInsensitive) == 0) return name;
    return stem;
  };
  // The display text as the save turns it into a value (extension dropped, folder dropped,
  // extension added), against the value line.
  const QString name = values_.first().trimmed();
  if (completedName(stripPath(asShown(shown)), ext) == completedName(name, ext)) return;
  displayValues_ = QStringList(asShown(name));
}

QString t_keyword::completedName(const QString& name, const QString& ext) const {
  if (name.isEmpty() || ext.isEmpty() || ext.contains(QLatin1Char('*'))) return name;
  // A selection field's name that carries the extension in any case was taken from the file
  // system (or typed so) and names its file as it is.
  const bool has = name.contains(ext) || name.contains(ext.toLower()) ||
                   (descr_.widget() == kSelwin && name.contains(ext, Qt::CaseInsensitive));
  return has ? name : name + ext;
}

QTextStream& t_keyword::write(QTextStream& out) {
  if (name_.isEmpty()) {
    // Comment lines after the last block of the file.
    out << '\n';
    for (const QString& c : comments_) out << c << '\n';
    return out;
  }
  const QString widget = descr_.widget();
  if (!descr_.path().isEmpty() && widget != kUniline && displayValue() != kSelected && !isActive()) {
    if (displayValue().isEmpty()) {
      displayFromValues();
      if (!extension().isEmpty()) displayValues_[0] = cutExtension(displayValues_[0]);
    }
    if (name_ != QLatin1String("SYSOUT")) values_.clear();
  }

  out << '\n';
  for (const QString& c : comments_) out << c << '\n';
  out << name_ << ' ' << values_.size();
  if (values_.size() != 1) out << '\n';
  for (const QString& v : values_) out << "  " << encodeValue(v) << '\n';
  if (!widget.isEmpty()) {
    out << descr_.writeLines();
    if (widget != kInitmenu && displayValues_ != values_)
      for (const QString& d : displayValues_) out << "  # " << d << '\n';
  }
  return out;
}

QString t_keyword::value() const { return values_.isEmpty() ? QString() : values_.first(); }
QString t_keyword::displayValue() const { return displayValues_.isEmpty() ? QString() : displayValues_.first(); }

void t_keyword::setValue(const QString& value) { values_ = QStringList(value); }
void t_keyword::setValues(const QStringList& values) { values_ = values; }

void t_keyword::setDisplayValue(const QString& text) {
  QString t = text.trimmed();
  if (!extension().isEmpty()) t = descr_.widget() == kSelwin ? withoutExtension(t) : stripExtension(t);
  displayValues_ = QStringList(t);
}

void t_keyword::displayFromValues() {
  if (values_.isEmpty()) {
    displayValues_ = QStringList(QStringLiteral(" "));
    return;
  }
  if (values_.size() > 1) {
    displayValues_ = QStringList(kSelected);
    return;
  }
  QString v = values_.first();
  if (v.startsWith(QLatin1Char('"'))) v[0] = QLatin1Char(' ');
  if (v.endsWith(QLatin1Char('"'))) v[v.length() - 1] = QLatin1Char(' ');
  if (descr_.path() == kPathAny) {
#ifdef Q_OS_WIN
    v.replace(QLatin1Char('/'), QLatin1Char('\\'));
    v = v.toUpper();
    QString root = expandEnvVars(rootDir);
    root.replace(QLatin1Char('/'), QLatin1Char('\\'));
    v = replaceRootByTL(v.trimmed(), root.toUpper());
#else
    // Linux file names are case-sensitive: neither case nor separators are changed.
    v = replaceRootByTL(v.trimmed(), expandEnvVars(rootDir));
#endif
  }
  displayValues_ = QStringList(v.trimmed());
}

void t_keyword::setDescription(const QString& oldLine) { descr_.parseOldLine(oldLine); }

QString t_keyword::directory() const {
  const QString path = descr_.path();
  return path.isEmpty() ? QString() : menuLookup().directory(path);
}

QString t_keyword::extension() const {
  const QString ext = descr_.ext();
  if (ext.isEmpty()) return QString();
  QString v = menuLookup().value(ext);
  menuLookup().substitute(v);
  return v.isEmpty() ? QString() : QLatin1Char('.') + v;
}

QString t_keyword::withoutExtension(const QString& text) const {
  const QString ext = extension();
  if (ext.isEmpty()) return text.trimmed();
  QString own;
  const QString name = stripExtension(text, &own);
  const QString wanted = ext.mid(1);
  if (own != wanted && own.compare(wanted, Qt::CaseInsensitive) == 0) return text.trimmed();
  return name;
}

bool t_keyword::evalTextCondition(const QString& condition) const {
  if (condition.isEmpty() || condition == QLatin1String("true")) return true;
  if (condition == QLatin1String("false")) return false;
  QStringList names, ops, vals, conns;
  readCondition(condition, names, ops, vals, conns);
  QStringList current;
  for (const QString& n : names) {
    t_keyword* k = file_ ? file_->findKeyword(n) : nullptr;
    current << (k ? k->displayValue().trimmed() : QStringLiteral("*"));
  }
  return evalCondition(current, ops, vals, conns);
}

bool t_keyword::isActive() const { return evalTextCondition(descr_.activeif()); }

bool t_keyword::updateIfSave() const {
  const QString cond = descr_.updateifsave();
  return cond.isEmpty() ? false : evalTextCondition(cond);
}

t_keyword* t_keyword::findPointed(bool inFileFirst) const {
  const QString pointer = descr_.pointer();
  if (inFileFirst && file_) {
    if (t_keyword* k = file_->findKeyword(pointer)) return k;
  }
  return menuLookup().findKeyword(pointer);
}

int t_keyword::updateValues(bool follow, bool run) {
  if (updating_) return 0;
  updating_ = true;
  const int rc = updateValuesNow(follow, run);
  updating_ = false;
  return rc;
}

int t_keyword::updateValuesNow(bool follow, bool run) {
  if (updateState_ == 2) {
    for (const QString& dep : descr_.updateifchanged()) {
      t_keyword* other = file_ ? file_->findKeyword(dep) : nullptr;
      if (other) other->slotThisKeyMayChanged(run);
    }
  }
  if (updateState_ == 2) return 0;
  if (updateState_ == 1) updateState_ = 2;

  if (descr_.hasTaskhop() && run) return runTaskhop();

  const QString widget = descr_.widget();
  if (widget == kUniline) {
    values_ = displayValues_;
  } else if (widget == kLineedit) {
    if (!displayValue().isEmpty() && !extension().isEmpty()) displayValues_[0] = stripExtension(displayValues_[0]);
  } else if (widget == kSelwin) {
    if (displayValue() == kSelected) {
      const QString ext = extension();
      const QString dir = directory();
      for (QString& v : values_) {
        if (!ext.isEmpty()) v = withoutExtension(v);
        if (!dir.isEmpty()) v = stripPath(v);
        if (!v.endsWith(ext, Qt::CaseInsensitive)) v += ext;
      }
      if (messageConsoleMode()) {
        // Keep only the selected names that are still among the choices.
        const QStringList previous = values_;
        displayValues_ = QStringList(QStringLiteral("*"));
        const int rc = updateValuesNow(true, true);
        const QStringList choices = values_;
        values_.clear();
        for (const QString& p : previous) {
          for (const QString& c : choices) {
            if (c.contains(p)) {
              values_ << p;
              break;
            }
          }
        }
        displayValues_ = QStringList(kSelected);
        return rc;
      }
    } else {
      const QString ext = extension();
      if (!displayValue().isEmpty() && !ext.isEmpty()) displayValues_[0] = withoutExtension(displayValues_[0]);
      values_.clear();
      if (descr_.pointer().isEmpty()) {
        if (descr_.maxfiles() == 0) {
          menuLookup().expandRange(displayValue(), values_);
        } else {
          QString pattern = displayValue().trimmed();
          if (!pattern.isEmpty()) {
            menuLookup().substitute(pattern);
            if (!pattern.endsWith(ext, Qt::CaseInsensitive)) pattern += ext;
            const QRegExp rx(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
            const QDir dir(expandEnvVars(directory()));
            const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
            for (const QString& f : files)
              if (rx.exactMatch(f)) values_ << f;
          }
        }
      } else {
        t_keyword* pointed = findPointed(true);
        if (!pointed) return 0;
        int rc = 0;
        if (follow) rc = pointed->updateValues(true, true);
        const QString choice = displayValue().trimmed();
        if (choice == kFirst) {
          values_ = pointed->values().mid(0, 1);
        } else if (choice == QLatin1String("*")) {
          values_ = pointed->values();
        } else if (isWildcardText(choice)) {
          const QRegExp rx(choice, Qt::CaseInsensitive, QRegExp::Wildcard);
          for (const QString& v : pointed->values())
            if (rx.indexIn(v) >= 0) values_ << v;
        }
        return rc;
      }
    }
  }
  return 0;
}

void t_keyword::evalValues() {
  if (evaluating_) return;
  evaluating_ = true;
  evalValuesNow();
  evaluating_ = false;
}

void t_keyword::evalValuesNow() {
  const QString widget = descr_.widget();
  if (widget.isEmpty()) return;
  t_menuLookup& conf = menuLookup();
  if (widget == kUniline) {
    values_ = displayValues_;
    for (QString& v : values_) conf.substitute(v);
  } else if (widget == kInitmenu) {
    values_.clear();
    const QString pointer = descr_.pointer();
    t_keyword* pointed = conf.findKeyword(pointer);
    if (!pointed) return;
    if (pointer.startsWith(QLatin1String("DIR_"))) {
      const QString dir = conf.directory(pointer);
      displayValues_ = QStringList(dir);
      conf.expandRange(dir, values_);
    } else if (pointer == QLatin1String("ENVIR_LIST")) {
      for (QString n : pointed->values()) {
        n.replace(QLatin1Char('"'), QLatin1Char(' '));
        n = n.trimmed();
        values_ << QLatin1Char('"') + n + QStringLiteral("\" \"") +
                       expandEnvVars(QStringLiteral("${") + n + QLatin1Char('}')) + QLatin1Char('"');
      }
    } else {
      pointed->updateValues(true, true);
      pointed->evalValues();
      values_ = pointed->values();
    }
  } else if (widget == kSelwin || widget == kLineedit) {
    const QString shown = displayValue().trimmed();
    if (widget == kLineedit || (shown != kSelected && !isWildcardText(shown) && shown != kFirst))
      conf.expandRange(displayValue(), values_);
    completeFileValues();
  } else {
    conf.expandRange(displayValue(), values_);
  }
}

void t_keyword::completeFileValues() {
  const QString path = descr_.path();
  const bool reduce = !path.isEmpty() && path != kPathAny;
  const QString dir = directory();
  const QString ext = extension();
  for (QString& v : values_) {
    if (reduce) v = stripPath(v);
    if (v.isEmpty()) continue;
    v = completedName(dir + v, ext);
  }
}

int t_keyword::runTaskhop() {
  QList<t_keyword*> keys;
  for (const QString& n : descr_.taskhopkeys()) {
    t_keyword* k = file_ ? file_->findKeyword(n) : nullptr;
    if (!k) continue;
    keys << k;
    k->evalValues();
  }
  return taskhop(descr_.action(), keys);
}

bool t_keyword::saveInpFile() { return file_ ? file_->save() : false; }

void t_keyword::setPlacement(int panel, int field, int line, int startColumn, int endColumn, const QString& text) {
  panel_ = panel;
  fieldNo_ = field;
  line_ = line;
  startCol_ = startColumn;
  endCol_ = endColumn;
  fieldText_ = text;
}

void t_keyword::slotThisKeyMayChanged() { slotThisKeyMayChanged(true); }

void t_keyword::slotThisKeyMayChanged(bool run) {
  const QStringList kept = values_;
  if (field_) field_->updateKeyword();
  updateValues(false, run);
  evalValues();
  if (values_ != lastValues_) {
    lastValues_ = values_;
    emit keyChanged(this);
  }
  values_ = kept;
}

void t_keyword::slotOtherKeyChanged(t_keyword* other) {
  if (!file_) return;
  for (const QString& dep : descr_.updateifchanged()) {
    if (file_->findKeyword(dep) == other) {
      updateState_ = 1;
      return;
    }
  }
}
