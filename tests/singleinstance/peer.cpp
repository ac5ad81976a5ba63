// The other process of the single-instance tests. Modes:
//   serve NAME        become the instance, print each message as "MSG [hex]", end after the first one
//   race NAME         print the role; as the instance, stay until standard input closes
//   send NAME HEX     as a later start, send the bytes given in hex; print "SENT" or "FAILED <why>"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

using platform::SingleInstance;

static const char* roleName(SingleInstance::Role r) {
    switch (r) {
    case SingleInstance::Role::Primary: return "PRIMARY";
    case SingleInstance::Role::Secondary: return "SECONDARY";
    default: return "FAILED";
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    const SingleInstance::Role role = instance.start();
    std::printf("%s\n", roleName(role));
    std::fflush(stdout);

    if (mode == "send") {
        if (role != SingleInstance::Role::Secondary || argc < 4)
            return 1;
        if (!instance.sendMessage(QByteArray::fromHex(argv[3]))) {
            std::printf("FAILED %s\n", qPrintable(instance.errorString()));
            return 1;
        }
        std::printf("SENT\n");
        return 0;
    }
    if (role != SingleInstance::Role::Primary)
        return 0;
    if (mode == "serve") {
        QObject::connect(&instance, &SingleInstance::messageReceived, &app, [](const QByteArray& m) {
            std::printf("MSG [%s]\n", m.toHex().constData());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return app.exec();
    }
    if (mode == "race") {
        QSocketNotifier stdinClosed(0, QSocketNotifier::Read);
        QObject::connect(&stdinClosed, &QSocketNotifier::activated, &app, [] { QCoreApplication::exit(0); });
        return app.exec();
    }
    return 2;
}
