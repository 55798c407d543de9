// ambrel-strings-compile TABLE.strings OUT: the build's check and compilation of a shipped translation table. A table
// that does not parse fails the build with its line; one that does is written in the compiled form the app reads
// without parsing.
#include "foundation/StringsTable.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ambrel-strings-compile TABLE.strings OUT\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    QFile source(input);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(source.errorString()));
        return 1;
    }
    const auto parsed = foundation::StringsTable::parse(source.readAll());
    if (!parsed) {
        // As a compiler reports it, so an editor can jump to the line.
        std::fprintf(stderr, "%s:%d: error: %s\n", argv[1], parsed.error().line, qPrintable(parsed.error().message));
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(parsed.value().compiled()) < 0 || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
