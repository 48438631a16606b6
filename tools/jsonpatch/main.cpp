// json-patch DOCUMENTO PARCHE SALIDA: writes DOCUMENTO with the JSON Patch PARCHE applied to SALIDA,
// replaced whole. The build makes the local server's derived data files with it.
#include <cstdio>

#include "jsonpatch/JsonPatch.h"
#include "platform/foundation/FileIO.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("uso: json-patch DOCUMENTO PARCHE SALIDA\n", stderr);
        return 2;
    }
    foundation::ReadResult texts[2] = {foundation::readFileReporting(argv[1]), foundation::readFileReporting(argv[2])};
    for (int which = 0; which < 2; ++which) {
        if (!texts[which].contents) {
            std::fprintf(stderr, "json-patch: no se puede leer %s: %s\n", argv[which + 1],
                foundation::describeFileError(texts[which].error).c_str());
            return 1;
        }
    }
    const auto patched = jsonpatch::apply(*texts[0].contents, *texts[1].contents);
    if (!patched) {
        std::fprintf(stderr, "json-patch: %s no se aplica a %s: %s\n", argv[2], argv[1], patched.error().describe().c_str());
        return 1;
    }
    // Readable by all, as the data files it sits beside.
    if (const auto written = foundation::writeFileAtomically(argv[3], *patched, false); !written) {
        std::fprintf(stderr, "json-patch: no se puede escribir %s: %s\n", argv[3], foundation::describeFileError(written.error).c_str());
        return 1;
    }
    return 0;
}
