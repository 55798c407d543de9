// Runs a fuzz target's entry point once over each input: each file named, and each file of each folder named (in
// name order), cut to --max-len=BYTES as the fuzzer cuts them. A folder that is missing is skipped: a target may have
// no saved crash inputs yet, and with no input at all the empty one runs, as the fuzzer starts. A crash or a
// sanitizer's report ends the process and fails the run.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    qsizetype maxLength = std::numeric_limits<qsizetype>::max();
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "--max-len=", 10) == 0) {
            bool ok = false;
            const qsizetype bound = QByteArray(argument + 10).toLongLong(&ok);
            if (ok && bound > 0) maxLength = bound;
            continue;
        }
        const QFileInfo path(QFile::decodeName(argument));
        QFileInfoList inputs;
        if (path.isDir())
            inputs = QDir(path.filePath()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        else if (path.isFile())
            inputs.append(path);
        for (const QFileInfo& input : inputs) {
            QFile file(input.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(input.filePath()));
                return 1;
            }
            const QByteArray bytes = file.read(maxLength);
            std::fprintf(stderr, "replay: %s\n", qPrintable(input.filePath()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   static_cast<std::size_t>(bytes.size()));
            ++replayed;
        }
    }
    if (replayed == 0) {
        // A real address, as the fuzzer passes: a target may offset it by zero.
        static const std::uint8_t none = 0;
        LLVMFuzzerTestOneInput(&none, 0);
        std::fprintf(stderr, "replay: no saved inputs; the empty one passed\n");
        return 0;
    }
    std::fprintf(stderr, "replay: %d inputs, none failed\n", replayed);
    return 0;
}
