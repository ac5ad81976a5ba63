// The main window's web commands: Open from the Web with its dialog, addresses opened in a new tab, the
// hand-over of a finished download into a tab, the reload of a web document, the update check with its
// busy count and time-out, and the About box.
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "StatusBarPopup.h"
#include "UpdateCheckState.h"
#include "ProgramState.h"

#include "AccessControlW.h"
#include "Htmlquick.h"
#include "Options.h"
#include "WindowControl.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"
#include "openfromweb.h"
#include "tabinfoclass.h"

#include <StandardDialogs.h>
#include <edit/EditDocument.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

constexpr uint32_t kOpenFetchedFlags = openflag::Untitled | openflag::TypeFromAddress | openflag::TakePendingWebData |
                                       openflag::NoTypeQuestion | openflag::UntitledSaved | openflag::Quiet |
                                       openflag::StayBehind;  // 0x580F
constexpr uint32_t kOpenThroughTabFlags = openflag::Untitled | openflag::TypeFromAddress |
                                          openflag::TakePendingWebData | openflag::NoTypeQuestion |
                                          openflag::UntitledSaved;  // 0x80F

// Where the download of `name` goes. Without a temporary folder there is nowhere to put the page: the user
// is told so in the box of a download that cannot start, and gets an empty path.
QString TempPath(TQuorinQEForm* form, const QString& name) {
    QString why;
    const QString folder = theprogram->volatileinfo->EnsureTempFolder(&why);
    if (!folder.isEmpty()) return folder + u'/' + name;
    form->ShowMessageBox(QStringLiteral("Failed: no temporary folder for the download. ") + why,
                         QStringLiteral("Tagsmith: Open From The Web Failed"), boxflag::Error,
                         QStringLiteral("Failed."), QString());
    return QString();
}

void MakePending(fileinfoextraclass* request) {
    theprogram->volatileinfo->pendingwebdata =
        LaterOwned<fileinfoextraclass>(request, [](fileinfoextraclass* r) { delete r; });
}

// The file of a download once the page is open (or could not be): it goes, and its name is free again.
void DiscardFetchedFile(const QString& file) {
    QFile::remove(file);
    fileinfoextraclass::ReleaseDownloadName(file);
}

// The request went to no document: it waits in the finished list for the next clean-up.
void KeepUnused(fileinfoextraclass* request) {
    volatileclass& v = *theprogram->volatileinfo;
    if (v.pendingwebdata.get() == request) v.pendingwebdata.release();
    v.finishedwebdata.addItem(request);
}

} // namespace

UpdateCheckState& TQuorinQEForm::UpdateCheck() {
    if (!updatecheckstate) updatecheckstate = std::make_shared<UpdateCheckState>();
    return *updatecheckstate;
}

void TQuorinQEForm::ConnectWebCommands() {
    actions->Connect(QStringLiteral("FileOpenFromTheWeb"), [this] { FileOpenFromTheWebClick(); });
    actions->Connect(QStringLiteral("HelpCheckVersion"),
                     [this] { HelpCheckVersionClick(actions->action(QStringLiteral("HelpCheckVersion"))); });
    // The Help button's own item: a check from it is not one from the Help menu.
    actions->Connect(QStringLiteral("HelpBtnCheckVersion"),
                     [this] { HelpCheckVersionClick(actions->action(QStringLiteral("HelpBtnCheckVersion"))); });
    actions->Connect(QStringLiteral("HelpAboutQuorin"),
                     [this] { HelpAboutQuorinClick(actions->action(QStringLiteral("HelpAboutQuorin"))); });

    // An "http://" name (or a prepared request) opened in a new tab: downloaded first, opened at its end.
    startwebdownload = [this](AddNewFileTabParmClass& parms) -> int {
        const QString target = TempPath(this, QStringLiteral("QuorinAddNewHTTP.txt"));
        std::unique_ptr<fileinfoextraclass> request;
        if ((parms.flags & openflag::WebRequest) && parms.webdata) {
            request.reset(parms.webdata);
            parms.webdata = nullptr;
        } else {
            request = std::make_unique<fileinfoextraclass>();
            request->url = StrStoreW(parms.filename ? QString::fromUtf16(parms.filename) : QString());
        }
        if (target.isEmpty()) return -1;
        request->localfile = StrStoreW(target);
        request->requestflags = webrequest::OpenThroughTab;
        // The block gets its file name at the hand-over, from the request: the transfer may have given the
        // download another name (a second transfer running at once), and only the request knows it.
        auto block = std::make_unique<AddNewFileTabParmClass>();
        block->tabcontrol = parms.tabcontrol;
        block->codepage = 0;
        block->flags = kOpenThroughTabFlags;
        request->tabparams = block.get();
        fileinfoextraclass* started = request.get();
        if (started->OpenFromWeb() != 0) {
            started->tabparams = nullptr;
            return -1;  // both freed here
        }
        // From here the transfer's end owns them (OpenFetchedDocument), which opens the pages in this
        // order. The end is always handed over later, never from inside OpenFromWeb.
        UpdateCheck().openorder.push_back({started, false});
        request.release();
        block.release();
        return 0;
    };
}

void TQuorinQEForm::ReleaseWaitingWebOpens() {
    if (!updatecheckstate) return;
    std::deque<UpdateCheckState::Waiting>& order = UpdateCheck().openorder;
    // Ended ones go to the finished list through the hand-over's shutdown path; running ones are no longer
    // waited for (their end is handed over on its own).
    std::deque<UpdateCheckState::Waiting> waiting;
    waiting.swap(order);
    for (const UpdateCheckState::Waiting& w : waiting)
        if (w.ended) OpenFetchedNow(w.request);
}

void TQuorinQEForm::FileOpenFromTheWebClick() {
    if (!StartupComplete()) return;
    TOpenFromWebForm dialog(this, webformmode::Open);
    ClampFormToDesktop(&dialog);
    if (!platform::runModalDialog(&dialog, QStringLiteral("TOpenFromWebForm"))) return;
    std::unique_ptr<fileinfoextraclass> request = dialog.GetFileInfoExtraClass();
    StartWebOpen(request.release(), QStringLiteral("QuorinOpenFromWeb.txt"), 1);
}

int TQuorinQEForm::StartWebOpen(fileinfoextraclass* given, const QString& name, int flags) {
    if (!given) return -1;
    std::unique_ptr<fileinfoextraclass> request;
    if (flags & 2) {
        request = std::make_unique<fileinfoextraclass>();
        request->Assign(*given);
    } else {
        request.reset(given);
    }
    const QString target = TempPath(this, name);
    if (target.isEmpty()) return -2;
    request->localfile = StrStoreW(target);
    request->requestflags = webrequest::OpenAsDocument;
    if (request->OpenFromWeb() != 0) return -2;
    request.release();  // the transfer's end hands it on
    return 0;
}

int TQuorinQEForm::OpenFetchedDocument(fileinfoextraclass* request) {
    if (!request) return -2;
    const int answer = request->result < 0 && !theprogram->volatileinfo->shuttingdown ? -2 : 0;
    std::deque<UpdateCheckState::Waiting>& order = UpdateCheck().openorder;
    const auto it = std::find_if(order.begin(), order.end(),
                                 [request](const UpdateCheckState::Waiting& w) { return w.request == request; });
    if (it == order.end()) return OpenFetchedNow(request);
    // Its turn comes once every page asked for before it has been opened (or has failed). A page opened
    // meanwhile may run a nested event loop (a validation on open) in which a later transfer ends: that
    // one only marks itself ended, and the loop that runs goes on to open it in turn.
    it->ended = true;
    if (UpdateCheck().openingwaiting) return answer;
    UpdateCheck().openingwaiting = true;
    while (!order.empty() && order.front().ended) {
        fileinfoextraclass* next = order.front().request;
        order.pop_front();
        OpenFetchedNow(next);
    }
    UpdateCheck().openingwaiting = false;
    return answer;
}

int TQuorinQEForm::OpenFetchedNow(fileinfoextraclass* request) {
    if (!request) return -2;
    volatileclass& v = *theprogram->volatileinfo;
    const bool shutting = v.shuttingdown != 0;
    // 1, 4.
    if (request->result < 0 || shutting) {
        if (request->tabparams) {
            delete request->tabparams;
            request->tabparams = nullptr;
        }
        request->DiscardLocalFile();
        KeepUnused(request);
        return shutting ? 0 : -2;
    }
    // The window deletes the file once the page is open: the record may be gone by then (a document
    // that takes it and fails to load frees it with itself).
    const QString file = request->HandOverLocalFile();
    // A document that takes the request and then fails to load frees it with itself: nothing of the
    // request is read after AddNewFileTab but these copies.
    const int32_t requestflags = request->requestflags;
    if (requestflags & webrequest::OpenAsDocument) {
        // 2.
        MakePending(request);
        fileinfoclass* document = nullptr;
        AddNewFileTabParmClass parms;
        const std::u16string name = file.toStdU16String();
        parms.filename = name.c_str();
        parms.result = &document;
        parms.flags = kOpenFetchedFlags;
        AddNewFileTab(&parms);
        if (document && document->editdocument) document->editdocument->setReadOnly(false);
        DiscardFetchedFile(file);
    } else if (requestflags & webrequest::OpenThroughTab) {
        // 3.
        std::unique_ptr<AddNewFileTabParmClass> block(request->tabparams);
        request->tabparams = nullptr;
        MakePending(request);
        if (block) {
            // The one name of the download: the file this request's transfer wrote.
            block->ownedname = std::make_unique<StrStoreW>(file);
            block->filename = block->ownedname->getString();
            block->flags |= openflag::StayBehind;
            AddNewFileTab(block.get());
        }
        DiscardFetchedFile(file);
    }
    // The page's tab is shown without the focus going to it: the status bar follows the shown document
    // now, not at the next click into the text.
    UpdateStatusBar(statusflag::CurrentDocument | statusflag::Position | statusflag::InsertMode, false, false);
    // A request that no document took (an error while opening) is kept for the clean-up.
    if (v.pendingwebdata.get() == request) KeepUnused(request);
    else if (!(requestflags & (webrequest::OpenAsDocument | webrequest::OpenThroughTab)))
        KeepUnused(request);
    return 0;
}

int TQuorinQEForm::FetchFromWeb(fileinfoextraclass& record) {
    record.requestflags |= webrequest::Synchronous;
    const int32_t result = record.OpenFromWeb();
    return result == 0 && record.result == 0 ? 0 : (record.result < 0 ? record.result : -1);
}

namespace {

constexpr const char* kCheckingForUpdates = "Checking for updates...";

// The pop-up note of a check that has ended goes with it: it would go on saying "Checking for
// updates..." over the status bar that says the check is over.
void RetireCheckingNote(NoticePopup* note) {
    if (note && note->isVisible() && note->Text() == QLatin1String(kCheckingForUpdates)) note->hide();
}

} // namespace

void TQuorinQEForm::CheckForUpdates(int flags) {
    CheckForUpdates(nullptr, flags);
}

void TQuorinQEForm::CheckForUpdates(QObject* sender, int flags) {
    // 1.
    if (UpdateCheck().updatecheckcount >= 1) {
        ShowStatusMessage(QStringLiteral("Already checking for updates."),
                          noticeflag::Green | noticeflag::Popup | noticeflag::Beep);
        return;
    }
    // 2.
    EndWorkNotice(UpdateCheck().checkingnotice);
    UpdateCheck().checkingnotice =
        BeginWorkNotice(QString::fromLatin1(kCheckingForUpdates), noticeflag::Green | noticeflag::Popup);
    // 3.
    volatileclass& v = *theprogram->volatileinfo;
    AccessControlW& access = *theprogram->accesscontrol;
    if (v.enginehandle >= 0 && engine::QuorinGetIntegerEZ) {
        LoadNetworkConfig(&v.networkconfig, netconfigflag::UpdateCheckAgent);
        if (engine::QuorinGetStringW)
            access.configversion = EngineText(engine::QuorinGetStringW(v.enginehandle, quorinid::kConfigVersion));
    }
    access.networkconfig = &v.networkconfig;
    // 4. An earlier check's timer goes with its client, so it can never report a second failure.
    int requestflags = flags | updaterequestflag::Command;
    if (sender && sender == actions->action(QStringLiteral("HelpCheckVersion"))) requestflags |= updaterequestflag::FromMenu;
    if (sender && sender == actions->action(QStringLiteral("HelpAboutQuorin"))) requestflags |= updaterequestflag::FromAbout;
    UpdateCheck().updatecheckcount = 1;
    FreeUpdateCheck();
    UpdateCheck().updatecheckcount = 1;
    // 5.
    UpdateCheck().updatecheckclient = std::make_unique<UpdateCheckClientHolder>();
    access.BuildUpdateCheckRequest(*UpdateCheck().updatecheckclient, requestflags);
    platform::HttpTransfer* client = UpdateCheck().updatecheckclient->client.get();
    connect(client, &platform::HttpTransfer::finished, this, [this, client] { UpdateCheckFinished(client); });
    const bool started = access.StartUpdateCheck(this, *UpdateCheck().updatecheckclient, requestflags);
    // 6.
    if (started) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("UpdateCheckTimer"));
        timer->setInterval(UpdateCheck().updatechecktimeoutms);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, timer] { UpdateCheckTimedOut(timer); });
        UpdateCheck().updatechecktimer = timer;
        timer->start();
    } else {
        UpdateCheck().updatecheckclient.reset();
        UpdateCheck().updatecheckcount = 0;
        EndWorkNotice(UpdateCheck().checkingnotice);
    }
}

void TQuorinQEForm::UpdateCheckFinished(QObject* sender) {
    auto* client = qobject_cast<platform::HttpTransfer*>(sender);
    if (!client || !UpdateCheck().updatecheckclient || UpdateCheck().updatecheckclient->client.get() != client) return;
    const int status = client->statusCode();
    if (client->error() == platform::HttpTransfer::NoError && status >= 200 && status <= 299) {
        QPointer<QWidget> focused = QApplication::focusWidget();
        if (UpdateCheck().updatechecktimer) {
            UpdateCheck().updatechecktimer->stop();
            UpdateCheck().updatechecktimer->deleteLater();
            UpdateCheck().updatechecktimer = nullptr;
        }
        RetireCheckingNote(PopupNotifier());
        EndWorkNotice(UpdateCheck().checkingnotice);
        ShowStatusMessage(QStringLiteral("Update check complete."), noticeflag::Green);
        QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        theprogram->accesscontrol->ReadUpdateCheckReply(owner, client, 0);
        RefreshCaption(0);
        if (focused) SafeSetFocus(focused);
    }
    // A reply cut short is no answer to act on, and it is known to be one now: no waiting for the time-out.
    if (client->error() == platform::HttpTransfer::CutShort) {
        if (UpdateCheck().updatechecktimer) {
            UpdateCheck().updatechecktimer->stop();
            UpdateCheck().updatechecktimer->deleteLater();
            UpdateCheck().updatechecktimer = nullptr;
        }
        RetireCheckingNote(PopupNotifier());
        EndWorkNotice(UpdateCheck().checkingnotice);
        UpdateCheck().updatecheckcount = 0;
        ShowMessageBox(QStringLiteral("The update server's reply came incomplete, so nothing of it was used. ") +
                           client->errorString() +
                           QStringLiteral("\n\nYou may want to try again later."),
                       QStringLiteral("Tagsmith: Update Check Failed"), boxflag::Error,
                       QStringLiteral("A problem occurred performing the update check."), QString());
        return;
    }
    // Another answer leaves the timer running, so the time-out reports the failure.
    if (UpdateCheck().updatecheckcount > 0) --UpdateCheck().updatecheckcount;
}

void TQuorinQEForm::UpdateCheckTimedOut(QObject* sender) {
    auto* timer = qobject_cast<QTimer*>(sender);
    if (!timer) return;
    timer->stop();
    if (UpdateCheck().updatecheckclient) AccessControlW::FreeUpdateCheckClient(*UpdateCheck().updatecheckclient);
    UpdateCheck().updatecheckcount = 0;
    RetireCheckingNote(PopupNotifier());
    EndWorkNotice(UpdateCheck().checkingnotice);
    ShowMessageBox(QStringLiteral("Make sure Tagsmith has Internet access (check your firewall).\n\nIt is also "
                                  "possible that the update check server may be down."),
                   QStringLiteral("Tagsmith: Update Check Failed"), boxflag::Error,
                   QStringLiteral("A problem occurred performing the update check."), QString());
}

void TQuorinQEForm::FreeUpdateCheck() {
    if (UpdateCheck().updatechecktimer) {
        UpdateCheck().updatechecktimer->stop();
        UpdateCheck().updatechecktimer->deleteLater();
        UpdateCheck().updatechecktimer = nullptr;
    }
    if (UpdateCheck().updatecheckclient) AccessControlW::FreeUpdateCheckClient(*UpdateCheck().updatecheckclient);
    UpdateCheck().updatecheckclient.reset();
    UpdateCheck().updatecheckcount = 0;
}

void TQuorinQEForm::HelpAboutQuorinClick(QObject* sender) {
    if (!engine::QuorinDisplayMessage) return;
    if (engine::QuorinDisplayMessage(EngineOwner(this), quorinid::kMessageAbout, 1) == 1) HelpCheckVersionClick(sender);
}

void TQuorinQEForm::HelpCheckVersionClick(QObject* sender) {
    CheckForUpdates(sender, 0);
}
