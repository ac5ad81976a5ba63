// The validator engine a test runs against, loaded through the binding the way the program loads it:
// the real engine from the build's program folder, or one build of the fake engine copied into a folder
// of its own. The library, the session handle and the version live here and not in a program object,
// so a test may build the program afresh between cases while the engine stays loaded; a test that wants
// the program to see the session copies `handle` into it. Header only; include it as
// "../support/TestEngine.h". The fake engine's builds are found through FAKE_ENGINE_DIR, which
// quorin_test_uses_fake_engine() in cmake/QuorinHelpers.cmake defines.
#pragma once

#include "Htmlquick.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class TestEngine {
public:
    std::unique_ptr<QLibrary> library;
    int32_t handle = -1;   // the session the binding opened
    int32_t version = 0;
    StrStoreW configversion;
    QString folder;        // where the next load looks for the library

    TestEngine() = default;
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;
    ~TestEngine() { unload(); }

    EngineRuntime runtime()
    {
        EngineRuntime rt;
        rt.library = &library;
        rt.handle = &handle;
        rt.version = &version;
        rt.configversion = &configversion;
        rt.folder = folder;
        return rt;
    }

    // LoadValidatorEngine's result: kEngineLoaded, or why not.
    int load(int flags = 0) { return LoadValidatorEngine(runtime(), nullptr, flags); }

    // The engine the program ships, from the build's program folder.
    bool loadReal()
    {
        folder = qEnvironmentVariable("QUORIN_PROGRAM_DIR");
        return load() == kEngineLoaded;
    }

    // A fresh folder of this engine's own: the next load looks there, and a test may put files into it.
    QString ownFolder()
    {
        if (!own_)
            own_ = std::make_unique<QTemporaryDir>();
        folder = own_->path();
        return folder;
    }

#ifdef FAKE_ENGINE_DIR
    // Copies one build of the fake engine ("full", or one that lacks an export) to `target`, replacing
    // what is there; also for a program folder that a program started by the test loads it from.
    static bool copyFake(const QString& variant, const QString& target)
    {
        QFile::remove(target);
        return QFile::copy(QStringLiteral(FAKE_ENGINE_DIR "/%1/quorinvalidatorliteV90.so").arg(variant), target);
    }

    // The fake engine in this engine's own folder, under the given name.
    bool placeFake(const char* variant = "full", const QString& as = QStringLiteral("quorinvalidatorliteV90.so"))
    {
        return copyFake(QString::fromLatin1(variant), QDir(ownFolder()).filePath(as));
    }

    bool loadFake(const char* variant = "full") { return placeFake(variant) && load() == kEngineLoaded; }
#endif

    // The session goes first, then the library; both may already be gone.
    void unload()
    {
        if (library && handle >= 0 && engine::QuorinFreeHandle)
            engine::QuorinFreeHandle(handle, 0);
        FreeValidatorLibrary(runtime());
        handle = -1;
    }

    // An export of the loaded library (the fake engine's test hooks among them), or null.
    template <class Fn>
    Fn resolve(const char* name)
    {
        return library ? reinterpret_cast<Fn>(library->resolve(name)) : nullptr;
    }

    // The fake engine's hooks: its answers from now on, and the calls it has seen.
    bool configure(const QByteArray& config)
    {
        auto fn = resolve<void (*)(const char*)>("FakeEngineConfigure");
        if (fn)
            fn(config.constData());
        return fn != nullptr;
    }
    QString calls()
    {
        auto fn = resolve<const char* (*)()>("FakeEngineCalls");
        return fn ? QString::fromUtf8(fn()) : QString();
    }

private:
    std::unique_ptr<QTemporaryDir> own_;
};

} // namespace testsupport
