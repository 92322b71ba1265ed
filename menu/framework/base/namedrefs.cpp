#include "namedrefs.h"

#include "message.h"
#include "platform.h"

QString rootDir;

QString expandEnvVars(const QString& text) {
  QString out = text;
  int pos = 0;
  while ((pos = out.indexOf(QLatin1Char('$'), pos)) >= 0) {
    QString name;
    int length;
    if (pos + 1 < out.length() && out.at(pos + 1) == QLatin1Char('{')) {
      const int close = out.indexOf(QLatin1Char('}'), pos + 2);
      if (close < 0) {
        showMessage(QStringLiteral("Mismatched Parentheses in\n") + text);
        break;
      }
      name = out.mid(pos + 2, close - pos - 2);
      length = close - pos + 1;
    } else {
      name = out.mid(pos + 1, 1);
      length = 1 + name.length();
    }
    QString value;
    bool found = false;
    if (name == QLatin1String("TL") && !rootDir.isEmpty()) {
      value = rootDir;
      found = true;
    } else {
      std::string v;
      if (tl::platform::environmentValue(name.toLocal8Bit().toStdString(), v)) {
        value = QString::fromLocal8Bit(v.c_str());
        found = true;
      }
    }
    if (found) {
      out.replace(pos, length, value);
      pos += value.length();
    } else {
      showMessage(QStringLiteral("System Variable not Defined:\n$") + name);
      pos += length;
    }
  }
  return out;
}
