// Helper of the job counter tests: generates COUNT program output names for the input file
// INPUT with the menu MENUFILE below ROOT and writes them, one per line, to OUTFILE. Several
// of these run at once against one counter file.
#include "model/inpfile.h"
#include "model/menuconf.h"

#include <QFile>
#include <QStringList>

int main(int argc, char** argv) {
  if (argc != 6) return 3;
  rootDir = QString::fromLocal8Bit(argv[1]);
  menuConf().setConsoleMode(true);
  if (menuConf().readMenu(QString::fromLocal8Bit(argv[2])) != 0) return 4;
  t_inpfile input(QString::fromLocal8Bit(argv[3]), 1);
  const int count = QString::fromLocal8Bit(argv[4]).toInt();
  QStringList names;
  for (int i = 0; i < count; ++i) names << input.outputName(true);
  QFile out(QString::fromLocal8Bit(argv[5]));
  if (!out.open(QIODevice::WriteOnly)) return 5;
  out.write(names.join(QLatin1Char('\n')).toLocal8Bit() + "\n");
  return 0;
}
