// A second process for the registry's reliability tests: writes numbered values into one key of the
// user's database (QUORIN_REGISTRY_USER_DB), each its own transaction, and reports every completed write
// on standard output so that the test knows what must survive.
//   registry_writer <key path> <value prefix> <count>
#include "Registry.h"

#include <cstdio>
#include <cstdlib>

using namespace platform;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: registry_writer <key> <prefix> <count>\n");
        return 2;
    }
    const QString key = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    RegKey k;
    RegResult r = RegKey::createKey(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS, k);
    if (r != ERROR_SUCCESS) {
        std::fprintf(stderr, "create failed: %d\n", r);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Start together with the other writer: the test releases both at once.
    char go[8] = {};
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        r = k.setValue(name, RegValue::fromString(QStringLiteral("value of ") + name));
        if (r != ERROR_SUCCESS) {
            std::fprintf(stderr, "write %d failed: %d %s\n", i, r, qPrintable(Registry::lastErrorText()));
            return 1;
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
