// What the job tests share: a program object with the real or the fake engine loaded, one tab bar over the
// program's document list, an edit view that shows the current document, and a stand-in window that
// records notices, boxes, summaries and selections (and binds the view to a selected document).
#pragma once

#include "EditDocument.h"
#include "EditView.h"
#include "Htmlquick.h"
#include "WindowServices.h"
#include "Options.h"
#include "Parsers.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"
#include "../support/TestEngine.h"

#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

class JobsWindow : public WindowServices {
public:
    struct Notice {
        QString text;
        int flags;
    };
    std::vector<Notice> notices;
    QStringList boxes;  // caption + ": " + text
    int summaries = 0;
    std::vector<fileinfoclass*> selected;
    platform::EditView* view = nullptr;
    QList<QLabel*> panels;
    fileinfoclass** current = nullptr;  // the fixture's current document

    int ShowMessageBox(const QString& text, const QString& caption, int, const QString&, const QString&) override
    {
        boxes << caption + QStringLiteral(": ") + text;
        return 1;
    }
    void ShowStatusMessage(const QString& text, int flags) override { notices.push_back({text, flags}); }
    void ShowResultsSummary(int) override { ++summaries; }
    int SelectTab(QTabBar*, fileinfoclass* document, int) override
    {
        selected.push_back(document);
        if (view && document)
            view->setEditDocument(document->editdocument.get());
        return 0;
    }
    platform::EditView* ActiveEditView() override { return view; }
    fileinfoclass* GetCurrentDocument() override { return current ? *current : nullptr; }
    QList<QLabel*> ResultsPlaceholderPanels() override { return panels; }
    QString lastNotice() const { return notices.empty() ? QString() : notices.back().text; }
    int lastNoticeFlags() const { return notices.empty() ? -1 : notices.back().flags; }
};

class JobsFixture {
public:
    QTemporaryDir root;
    std::unique_ptr<prgclass> program;
    JobsWindow window;
    std::unique_ptr<QTabBar> bar;
    std::unique_ptr<platform::EditView> view;
    fileinfoclass* current = nullptr;
    std::unique_ptr<QObject> listeners;  // context of the fixture's notification connections

    volatileclass& state() { return *theprogram->volatileinfo; }

    testsupport::TestEngine validator;

    enum class Engine { Real, Fake };

    // The program object, the window, the tab bar and the view, and the engine loaded with its session
    // handed to the program.
    bool start(Engine which)
    {
        FolderSources sources;
        sources.programfolder = qEnvironmentVariable("QUORIN_PROGRAM_DIR");  // shipped schemes
        sources.appdataroot = root.filePath(QStringLiteral("data"));
        sources.temproot = root.filePath(QStringLiteral("tmp"));
        program = std::make_unique<prgclass>(sources);
        current = nullptr;
        window.notices.clear();
        window.boxes.clear();
        window.summaries = 0;
        window.selected.clear();
        theprogram = program.get();
        AddDefaultParsers(state().parsers.get());
        theprogram->prgconfig->configflags40 &= ~0x200000u;  // no colouring: schemes are not what is tested
        window.current = &current;
        SetWindowServices(&window);
        listeners = std::make_unique<QObject>();
        ConnectTabCaptions(listeners.get());
        bar = std::make_unique<QTabBar>();
        view = std::make_unique<platform::EditView>();
        window.view = view.get();
        auto* info = new tabinfoclass;
        info->tabcontrol = bar.get();
        info->filearray = state().documents.get();
        info->editview = view.get();
        state().tabinfos->addItem(info);
#ifdef FAKE_ENGINE_DIR
        const bool loaded = which == Engine::Fake ? validator.loadFake() : validator.loadReal();
#else
        const bool loaded = which == Engine::Real && validator.loadReal();
#endif
        state().enginehandle = validator.handle;
        return loaded;
    }

    void stop()
    {
        listeners.reset();
        if (view)
            view->setEditDocument(nullptr);
        state().ClearDocuments(1);
        // A test may have given the program a session of its own.
        if (state().enginehandle >= 0 && state().enginehandle != validator.handle && engine::QuorinFreeHandle)
            engine::QuorinFreeHandle(state().enginehandle, 0);
        validator.unload();
        SetWindowServices(nullptr);
        program.reset();
        theprogram = nullptr;
        view.reset();
        bar.reset();
    }

    // A document in the list and the tab bar, shown in the view and made current. An empty name makes an
    // untitled document.
    fileinfoclass* open(const QString& name, const QString& text)
    {
        auto* d = new fileinfoclass(state().documents.get());
        if (!name.isEmpty()) {
            d->filename = StrStoreW(root.filePath(name));
            d->hasfilename = 1;
        }
        d->editdocument->setText(text);
        d->UpdateModifiedState(1);
        state().documents->addItem(d);
        tabinfoclass::AddNewTabNew(state().tabinfos.get(), state().documents.get(), d);
        view->setEditDocument(d->editdocument.get());
        current = d;
        return d;
    }

    bool writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(root.filePath(name));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
};
