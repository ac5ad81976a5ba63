// Documents to and from files: recognition and conversion at the file boundary, tab choice, saving
// through a temporary file, project lists, the recent list and the two questions about changes.
#include "files_man.h"
#include "UserFolders.h"

#include "document_host.h"
#include "EditView.h"
#include "msg_box.h"

#include "CodePages.h"
#include "EditTextWriter.h"
#include "SaveAnswering.h"
#include "OpenProgressNotice.h"
#include "DialogSeam.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"

#include <cerrno>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QRegularExpression>
#include <QTabWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace mirex {

namespace {

// Resets the tab control's opening flag however the open ends, so a failed open never leaves the
// program believing a document is still opening (the change check would stay off for good).
struct OpeningGuard {
    int& tag;
    explicit OpeningGuard(int& t) : tag(t) { tag = 99; }
    ~OpeningGuard() { tag = 0; }
};

struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Paths name the same file exactly when their absolute forms match (case counts on this file system);
// for existing files, links are resolved first.
bool samePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return absolute(a) == absolute(b);
}

QString folderWithSlash(const QString& path) { return platform::withTrailingSlash(QFileInfo(path).absolutePath()); }

bool isHtmlOrXmlExtension(const QString& ext, const TSettings& settings) {
    if (ext.isEmpty())
        return false;
    for (const TLanguageRow& row : settings.Languages)
        if ((row.Language == QLatin1String("HTML") || row.Language == QLatin1String("XML")) &&
            row.Extensions.contains(ext))
            return true;
    return false;
}

QString suffixWithDot(const QString& path) {
    const QString s = QFileInfo(path).suffix();
    return s.isEmpty() ? QString() : QLatin1Char('.') + s;
}

} // namespace

// ---------------------------------------------------------------- pure parts

namespace {

// The shared table's page of a Unicode form.
int32_t UnicodePage(Signature s) {
    switch (s) {
    case Signature::Utf16BE:
    case Signature::Utf16BENoMark: return platform::codepage::Utf16BE;
    case Signature::Utf32LE: return platform::codepage::Utf32LE;
    case Signature::Utf32BE: return platform::codepage::Utf32BE;
    default: return platform::codepage::Utf16LE;
    }
}

// A Unicode file's text: the whole body (a U+0000 inside is a character like any other, not the end of
// the text), with what the form could not read counted.
void DecodeUnicode(TLoadedText& out, const QByteArray& body, Signature form) {
    const int32_t page = UnicodePage(form);
    platform::ConversionReport report;
    out.Text = platform::decodeToQString(page, body, &report);
    out.CodePage = cpUtf16;
    out.FileSignature = form;
    out.Unreadable = report.substituted;
    if (report.substituted > 0)
        out.UnreadableLine = platform::lineOfByte(page, body, report.firstIndex);
}

} // namespace

TLoadedText DecodeDocumentBytes(const QByteArray& bytes, const QString& path, const TSettings& settings, bool keepUtf8) {
    TLoadedText out;
    int sigLength = 0;
    const Signature sig = detectSignature(bytes, &sigLength);
    if (sig == Signature::Utf16LE || sig == Signature::Utf16BE || sig == Signature::Utf32LE ||
        sig == Signature::Utf32BE) {
        DecodeUnicode(out, bytes.mid(sigLength), sig);
        return out;
    }
    // UTF-16 without a signature, by the test the shared code-page layer gives every program.
    if (sig == Signature::None) {
        if (const int32_t unmarked = platform::detectUnmarkedUtf16(bytes)) {
            DecodeUnicode(out, bytes,
                          unmarked == platform::codepage::Utf16BE ? Signature::Utf16BENoMark : Signature::Utf16LENoMark);
            return out;
        }
    }

    uint8_t cp;
    if (sig == Signature::Utf8) {
        cp = cpUtf8; // a signature decides before any declaration
    } else {
        const bool lettersOnly =
            !settings.AlwaysCheckCharset && !isHtmlOrXmlExtension(suffixWithDot(path).toLower(), settings);
        cp = DetectCodePage(bytes, lettersOnly);
        // A declaration of UTF-16 in bytes that are not UTF-16 (they could not hold it readably): the
        // file is read as the letters say, and written back so, not rewritten whole as UTF-16.
        if (cp == cpUtf16)
            cp = GuessCodePageByLetters(bytes);
        if (cp == cpUnknown && settings.AutoCodePage && settings.DefaultCodePage != cpUtf16)
            cp = uint8_t(settings.DefaultCodePage);
    }
    out.CodePage = cp;
    switch (cp) {
    case cpIso88592: out.Text = decodeIso88592(bytes); break;
    case cpUtf8: {
        // The bytes after the signature are looked at in place: checked without decoding, then decoded
        // once, with no copy of the file between.
        const QByteArrayView body = QByteArrayView(bytes).sliced(sig == Signature::Utf8 ? 3 : 0);
        if (platform::isValidUtf8(body.data(), size_t(body.size()))) {
            if (keepUtf8) {
                out.AsUtf8 = true;
                out.Utf8 = sig == Signature::Utf8 ? body.toByteArray() : bytes;
            } else {
                out.Text = QString::fromUtf8(body);
            }
            out.FileSignature = sig;
        } else {
            // Shown as bytes, and saved as the same bytes: the document becomes Windows-1250. A UTF-8
            // signature before them is no text: it is kept aside and written back in front.
            out.InvalidUtf8 = true;
            const QByteArray copy = body.toByteArray();
            platform::ConversionReport report;
            platform::decodeToQString(platform::codepage::Utf8, copy, &report);
            out.InvalidUtf8Line = platform::lineOfByte(platform::codepage::Utf8, copy, report.firstIndex);
            out.CodePage = cpWin1250;
            out.FileSignature = sig;
            out.Text = decodeWin1250(copy);
        }
        break;
    }
    default: out.Text = decodeWin1250(bytes); break; // 0 and 255
    }
    return out;
}

namespace {
// The Unicode form a UTF-16 document is written in: the one it was read in (UTF-16 little-endian by
// default).
Signature Utf16Form(Signature signature) {
    return (signature == Signature::Utf16BE || signature == Signature::Utf32LE || signature == Signature::Utf32BE ||
            signature == Signature::Utf16LENoMark || signature == Signature::Utf16BENoMark)
               ? signature
               : Signature::Utf16LE;
}
} // namespace

QByteArray DocumentSignatureBytes(uint8_t codePage, Signature signature, bool useBom) {
    switch (codePage) {
    case cpUtf8: return (useBom || signature == Signature::Utf8) ? signatureBytes(Signature::Utf8) : QByteArray();
    case cpUtf16: return signatureBytes(Utf16Form(signature)); // none for the NoMark forms
    case cpIso88592: return QByteArray();
    // A UTF-8 signature read before bytes that were not UTF-8 goes back where it was.
    default: return signature == Signature::Utf8 ? signatureBytes(Signature::Utf8) : QByteArray();
    }
}

QByteArray EncodeDocumentPiece(QStringView text, uint8_t codePage, Signature signature, int* lost) {
    if (lost)
        *lost = 0;
    switch (codePage) {
    case cpIso88592: return encodeIso88592(text, lost);
    case cpUtf8: return text.toUtf8();
    case cpUtf16: {
        const Signature s = Utf16Form(signature);
        const auto enc = s == Signature::Utf16BE || s == Signature::Utf16BENoMark ? QStringEncoder::Utf16BE
                       : s == Signature::Utf32LE   ? QStringEncoder::Utf32LE
                       : s == Signature::Utf32BE   ? QStringEncoder::Utf32BE
                                                   : QStringEncoder::Utf16LE;
        QStringEncoder e(enc, QStringEncoder::Flag::Stateless);
        return QByteArray(e.encode(text));
    }
    default: return encodeWin1250(text, lost);
    }
}

QByteArray EncodeDocumentText(const QString& text, uint8_t codePage, Signature signature, bool useBom, int* lost) {
    return DocumentSignatureBytes(codePage, signature, useBom) + EncodeDocumentPiece(text, codePage, signature, lost);
}

QStringList ReadProjectFile(const QString& projectPath, platform::WholeFile* read) {
    // A list of names: a device or pipe in its place, or a file past any list's size, names nothing.
    platform::WholeFile file = platform::readWholeFile(projectPath, platform::kMaxListFileBytes);
    const QByteArray bytes = std::move(file.bytes);
    if (read)
        *read = file;
    if (!file.ok())
        return {};
    // Lists made on Windows may be in its ANSI code page.
    const QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWin1250(bytes);
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    QStringList out;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (line.trimmed().isEmpty())
            continue;
        line.replace(QLatin1Char('\\'), QLatin1Char('/'));
        out << QDir::cleanPath(folder.absoluteFilePath(line));
    }
    return out;
}

QByteArray ProjectFileText(const QStringList& paths, const QString& projectPath) {
    const QDir folder = QFileInfo(projectPath).absoluteDir();
    QByteArray out;
    for (const QString& p : paths)
        out += folder.relativeFilePath(absolute(p)).toUtf8() + '\n';
    return out;
}

bool IsReadOnlyFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), W_OK) != 0)
        return true;
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    return !(p & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

QDateTime GetFileDateTime(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() ? fi.lastModified() : QDateTime::currentDateTime();
}

FileStamp GetFileStamp(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.link = S_ISLNK(st.st_mode);
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

namespace {

// The file is no longer what this document last read or wrote: its time, or what stands at its name.
bool FileChangedSince(const TMirexDocument& doc) {
    if (GetFileDateTime(doc.FileName) != doc.FileTime)
        return true;
    return doc.Stamp.exists && GetFileStamp(doc.FileName) != doc.Stamp;
}

// Asks whether to read the changed file anew; Yes reloads it into its tab. Either way the present state
// counts as seen, so the same change is asked about once.
bool AskAboutChangedFile(TDocumentHost& form, int tab) {
    TMirexDocument* doc = form.Document(tab);
    const QString path = doc->FileName;
    doc->Modified = true;
    form.RepaintTabs();
    bool reloaded = false;
    {
        FlagGuard showing(form.ChangeQuestionShowing);
        const int answer = MessageBox(form.DocumentWindow(),
                                      QStringLiteral("Plik %1\nzostał zmieniony przez inny program.\n\n"
                                                     "Czy chcesz wczytać nową, zmienioną wersję?")
                                          .arg(path),
                                      QStringLiteral("Zmieniony plik"), MsgIcon::Warning, MsgButtons::YesNo);
        if (answer == platform::IDYES) {
            OpenDocument(form, path, false, QStringLiteral(".html"), tab);
            reloaded = true;
        }
    }
    if (TMirexDocument* d = form.Document(tab); d && d->FileName == path) {
        d->FileTime = GetFileDateTime(path);
        d->Stamp = GetFileStamp(path);
    }
    return reloaded;
}

} // namespace

qint64 GetFileSize64(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() ? fi.size() : 0;
}

QString ColorToHtmlHex(uint32_t bgr) {
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString BackslashesToSlashes(const QString& text) {
    QString t = text;
    return t.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// ---------------------------------------------------------------- with the main window

bool OpenDocumentFileForReading(QWidget* owner, QFile& file, const QString& path) {
    const platform::RegularFileOpen opened = platform::openRegularFile(file, path);
    QString why;
    if (!opened.ok) {
        why = opened.why.isEmpty() && opened.kind != platform::FileKind::Missing
                  ? QStringLiteral("To nie jest zwykły plik, lecz folder, urządzenie lub potok.")
                  : opened.why;
        if (why.isEmpty())
            why = QStringLiteral("Plik nie istnieje.");
    } else if (file.size() > kMaxDocumentFileBytes) {
        why = QStringLiteral("Plik ma %1 MB, a pliki większe niż %2 MB nie są otwierane.")
                  .arg(file.size() / (1024 * 1024))
                  .arg(kMaxDocumentFileBytes / (1024 * 1024));
        file.close();
    } else {
        return true;
    }
    MessageBox(owner, QStringLiteral("Nie można odczytać pliku:\n%1\n\n%2").arg(path, why),
               QStringLiteral("Błąd odczytu"), MsgIcon::Error);
    return false;
}

int LoadDocumentFile(TDocumentHost& form, const QString& path, bool mayEmpty) {
    QFile f;
    if (!OpenDocumentFileForReading(form.DocumentWindow(), f, path))
        return -1;
    // A big file is read, decoded and handed to the editor a slice at a time, the window answering, with
    // a notice (and its Cancel) once that takes a while. A document that held a text of its own is not
    // left empty: its open can be stopped only before the new text goes in.
    platform::OpenProgressNotice progress(
        form.DocumentWindow(), QFileInfo(path).fileName(),
        {QStringLiteral("Otwieranie pliku"), QStringLiteral("Wczytywanie pliku %1... %2%"),
         QStringLiteral("Rozpoznawanie kodowania pliku %1..."), QStringLiteral("Przekazywanie pliku %1 do edytora... %2%"),
         QStringLiteral("Anuluj")},
        mayEmpty);
    QByteArray bytes;
    QString why;
    bool stopped = false;
    if (!platform::readFileInSlices(f, bytes, &why, &stopped, kMaxDocumentFileBytes)) {
        if (stopped)
            return kLoadStopped;
        MessageBox(form.DocumentWindow(), QStringLiteral("Nie można odczytać pliku:\n%1\n\n%2").arg(path, why),
                   QStringLiteral("Błąd odczytu"), MsgIcon::Error);
        return -1;
    }
    f.close();
    // A UTF-8 file's bytes go to the editor as they are: the editor holds UTF-8 itself, so a decoded copy
    // and its conversion back would only double the memory of a big file for a moment. A big file is
    // decoded on a thread of its own, with a copy of the settings it reads.
    TLoadedText loaded;
    {
        const TSettings settings = Settings();
        if (!platform::runOffWindowThread(bytes.size(), [&loaded, &bytes, &path, &settings] {
                loaded = DecodeDocumentBytes(bytes, path, settings, true);
            }))
            return kLoadStopped;
    }
    bytes = QByteArray(); // decoded: the file's bytes need not stay beside the text while the editor takes it
    TMirexDocument* doc = form.ActiveDocument();
    doc->Doc.setReadOnly(false);
    // A fresh load is no edit: nothing of it goes into the undo history.
    if (loaded.AsUtf8) {
        if (!doc->Doc.setUtf8Text(loaded.Utf8))
            return kLoadStopped;
        doc->Doc.setTypedLineBreak(detectLineBreak(QByteArrayView(loaded.Utf8)));
    } else {
        if (!doc->Doc.setText(loaded.Text))
            return kLoadStopped;
        doc->Doc.setTypedLineBreak(detectLineBreak(loaded.Text));
    }
    progress.done();  // the questions below are no part of the open's notice
    doc->FileSignature = loaded.FileSignature;
    doc->Unreadable = loaded.Unreadable;
    loaded.Text = QString();
    loaded.Utf8 = QByteArray();
    if (loaded.InvalidUtf8)
        MessageBox(form.DocumentWindow(),
                   QStringLiteral("Plik zawiera błędnie zakodowane znaki UTF-8!\n\nPierwszy z nich jest w wierszu %1.")
                       .arg(loaded.InvalidUtf8Line),
                   QStringLiteral("Konwersja z UTF-8"), MsgIcon::Warning);
    if (loaded.Unreadable > 0)
        MessageBox(form.DocumentWindow(),
                   QStringLiteral("Plik zawiera bajty, których nie można odczytać jako tekst Unicode (%1), "
                                  "pierwsze w wierszu %2. Zastąpiono je znakiem zastępczym.\n\nPlik na dysku "
                                  "pozostaje bez zmian; zapis zapyta najpierw, bo zapisałby znaki zastępcze "
                                  "w miejsce tych bajtów.")
                       .arg(loaded.Unreadable)
                       .arg(loaded.UnreadableLine),
                   QStringLiteral("Nieczytelne bajty"), MsgIcon::Warning);
    doc->Doc.setReadOnly(IsReadOnlyFile(path));
    return loaded.CodePage;
}

uint8_t LoadTemplateResource(TDocumentHost& form, const QString& name) {
    TSettings& s = Settings();
    uint8_t cp = uint8_t(s.DefaultCodePage);
    const platform::WholeFile f = name.isEmpty() ? platform::WholeFile()
                                                 : platform::readWholeFile(QStringLiteral(":/templates/") + name,
                                                                           platform::kMaxListFileBytes);
    if (f.ok()) {
        // Templates are Windows-1250 text whatever they declare; the declaration decides the saving.
        const QByteArray& bytes = f.bytes;
        const QString text = decodeWin1250(bytes);
        TMirexDocument* doc = form.ActiveDocument();
        doc->Doc.setText(text);
        doc->Doc.setTypedLineBreak(detectLineBreak(text));
        cp = DetectCodePage(bytes, false);
        if (cp == cpUnknown && s.AutoCodePage)
            cp = uint8_t(s.DefaultCodePage);
    }
    form.ActiveDocument()->Doc.setModified(false);
    return cp;
}

bool NamesSomethingOnDisk(const QString& path) {
    return !path.isEmpty() && platform::fileKind(path) != platform::FileKind::Missing;
}

void OpenDocument(TDocumentHost& form, const QString& path, bool asNew, const QString& defaultExt, int tab) {
    TSettings& s = Settings();
    form.ShowCodePage();
    const QFileInfo fi(path);
    const bool isFile = !path.isEmpty() && fi.isFile();
    // A path that is no template name but names a folder, device or pipe: refused as reading it would be.
    if (!isFile && fi.isAbsolute() && platform::fileKind(path) != platform::FileKind::Missing) {
        QFile refused;
        OpenDocumentFileForReading(form.DocumentWindow(), refused, path);
        return;
    }
    if (isFile && fi.suffix().toUpper() == QLatin1String("MIREX")) {
        OpenProjectFile(form, path);
        return;
    }
    const QString filePath = isFile ? absolute(path) : path;

    OpeningGuard guard(form.OpeningTag());
    bool added = false;
    if (tab < 0) {
        TMirexDocument* only = form.DocumentCount() == 1 ? form.Document(0) : nullptr;
        if (only && !only->hasFile() && !only->Modified && form.DocumentText(0).isEmpty()) {
            tab = 0;
        } else {
            // The file on disk is asked for once; a document whose file is another one (device and
            // inode) is passed over without resolving its name, which with thousands of tabs open
            // would cost more than the opening itself.
            struct stat wanted {};
            const bool known = isFile && ::stat(QFile::encodeName(filePath).constData(), &wanted) == 0;
            for (int i = 0; isFile && i < form.DocumentCount(); ++i) {
                const QString& name = form.Document(i)->FileName;
                struct stat other {};
                if (known && !name.isEmpty() && ::stat(QFile::encodeName(name).constData(), &other) == 0 &&
                    (other.st_dev != wanted.st_dev || other.st_ino != wanted.st_ino))
                    continue;
                if (samePath(name, filePath))
                    tab = i;
            }
            if (tab >= 0 && form.Document(tab)->Modified && !asNew) {
                // Opening a file again would drop its unsaved edits: only with the user's word.
                form.ActivateTab(tab);
                const int answer = MessageBox(
                    form.DocumentWindow(),
                    QStringLiteral("Plik %1\nbył zmieniany, lecz zmiany nie zostały zapisane.\n\n"
                                   "Czy chcesz porzucić zmiany i wczytać plik ponownie z dysku?")
                        .arg(filePath),
                    QStringLiteral("Otwieranie pliku"), MsgIcon::Warning, MsgButtons::YesNo, platform::IDNO);
                if (answer != platform::IDYES)
                    return;
            }
            if (tab < 0) {
                tab = form.AddDocumentTab();
                added = true;
            }
        }
    }
    if (tab >= form.DocumentCount())
        return;

    form.NewDocumentExt() = DefaultExtForLanguage(s.DefaultLanguage);
    form.ActivateTab(tab);
    TMirexDocument* doc = form.Document(tab);
    doc->Doc.setReadOnly(false);

    int cp;
    if (path.isEmpty()) {
        cp = s.DefaultCodePage;
        doc->FileName.clear();
        doc->ReadOnly = false;
        doc->Unreadable = 0;
    } else if (isFile) {
        cp = LoadDocumentFile(form, filePath, added || (!doc->hasFile() && form.DocumentText(tab).isEmpty()));
        if (cp < 0) {
            // Nothing was read: the tab keeps what it had, or goes if it was made for this file.
            if (added)
                form.RemoveDocumentTab(tab);
            return;
        }
        form.NewDocumentExt() = suffixWithDot(filePath);
        if (asNew) {
            doc->FileName.clear();
            doc->ReadOnly = false;
            doc->FileSignature = Signature::None;
            doc->Doc.setReadOnly(false);
        } else {
            doc->ReadOnly = IsReadOnlyFile(filePath);
            doc->FileName = filePath;
            doc->FileTime = GetFileDateTime(filePath);
            doc->Stamp = GetFileStamp(filePath);
            s.WorkPath = folderWithSlash(filePath);
            AddToRecentFiles(&form, filePath);
        }
    } else {
        doc->Doc.setText(QString());
        cp = LoadTemplateResource(form, path);
        form.NewDocumentExt() = defaultExt;
        doc->FileName.clear();
        doc->ReadOnly = false;
        doc->FileSignature = Signature::None;
        doc->Unreadable = 0;
    }

    doc->CodePage = uint8_t(cp);
    doc->Caption = DocumentTabCaption(*doc);

    QString language = s.DefaultLanguage;
    if (s.AutoLanguage)
        language = LanguageForFileExt(asNew || doc->FileName.isEmpty() ? UntitledName + form.NewDocumentExt()
                                                                        : doc->FileName);
    form.SetDocumentLanguage(tab, language);

    doc->Doc.setModified(false);
    doc->Modified = false;
    doc->Doc.clearUndoHistory();
    form.RepaintTabs();
    form.BringToFront();
}

void OpenProjectFile(TDocumentHost& form, const QString& path) {
    platform::WholeFile read;
    const QStringList entries = ReadProjectFile(path, &read);
    ReportUnreadFile(form.DocumentWindow(), path, read, QString());
    form.DocumentEditor()->setUpdatesEnabled(false);
    for (const QString& entry : entries) {
        const QFileInfo fi(entry);
        // A project never opens another project, so two lists naming each other cannot loop.
        if (fi.isFile() && fi.suffix().compare(QLatin1String("mirex"), Qt::CaseInsensitive) != 0)
            OpenDocument(form, entry, false, QStringLiteral(".html"), -1);
    }
    form.DocumentEditor()->setUpdatesEnabled(true);
    AddToRecentFiles(&form, absolute(path));
}

namespace {
bool FinishSave(TDocumentHost& form, TMirexDocument& document, const QString& target, int tab);
} // namespace

bool SaveDocument(TDocumentHost& form, const QString& path, int tab) {
    TSettings& s = Settings();
    TMirexDocument* doc = form.Document(tab);
    if (!doc)
        return false;
    form.ShowCodePage();
    const QString target = absolute(path);
    if (QFileInfo::exists(target) && IsReadOnlyFile(target)) {
        MessageBox(form.DocumentWindow(),
                   QStringLiteral("Nie można zapisać pliku:\n%1\n\nPlik ma ustawiony atrybut \"Tylko do odczytu\".")
                       .arg(target),
                   QStringLiteral("Błąd zapisu"), MsgIcon::Error);
        return false;
    }
    // Another program changed the file (or put a link in its place) since it was read: the user decides
    // before it is overwritten, as when the window comes to the front. Yes reads the new version instead.
    if (doc->hasFile() && doc->FileName == target && !form.ChangeQuestionShowing && FileChangedSince(*doc) &&
        AskAboutChangedFile(form, tab))
        return false;
    form.SyncActiveDocument();
    // Every code page is written from the editor's buffer a slice at a time (UTF-8 as the buffer holds
    // it), the line breaks kept: no whole copy of the text is made.
    // Bytes the load could not read would be written as replacement characters: only with the user's word.
    if (doc->Unreadable > 0) {
        const int answer = MessageBox(
            form.DocumentWindow(),
            QStringLiteral("Plik %1\nzawierał bajty (%2), których nie udało się odczytać; są pokazane jako znaki "
                           "zastępcze.\n\nZapis zapisze znaki zastępcze w ich miejsce, a pierwotne bajty "
                           "zostaną utracone. Czy mimo to zapisać plik?")
                .arg(doc->FileName.isEmpty() ? UntitledName : doc->FileName)
                .arg(doc->Unreadable),
            QStringLiteral("Zastąpić nieczytelne bajty?"), MsgIcon::Warning, MsgButtons::YesNo, platform::IDNO);
        if (answer != platform::IDYES)
            return false;
        doc->Unreadable = 0;
    }
    const uint8_t cp = doc->CodePage;
    const Signature signature = doc->FileSignature;
    const QByteArray mark = DocumentSignatureBytes(cp, signature, s.UseBOM);
    QString error;
    bool written = false;
    bool declined = false;
    // The window answers while a big page is written, as quorin's does (the same writer and the same
    // answering); keys and clicks wait for the end of the save.
    std::optional<platform::SaveAnswering> answering(std::in_place, form.DocumentWindow());
    if (cp == cpUtf8) {
        written = platform::writeUtf8ToFile(doc->Doc, target, mark, std::nullopt, &error);
    } else if (cp == cpUtf16) {
        // The shared conversion takes the editor's UTF-8 slices straight into the file's units.
        const Signature form = Utf16Form(signature);
        const int page = form == Signature::Utf16BE || form == Signature::Utf16BENoMark ? platform::codepage::Utf16BE
                         : form == Signature::Utf32LE                                  ? platform::codepage::Utf32LE
                         : form == Signature::Utf32BE                                  ? platform::codepage::Utf32BE
                                                                                       : platform::codepage::Utf16LE;
        written = platform::writeTextToFile(doc->Doc, target, page, mark, std::nullopt, &error);
    } else {
        // The characters the code page cannot hold are counted while the file is written, and the user
        // decides whether they may become "?" before the new file takes the old one's place: No leaves
        // the old file whole. Asked once, however often the writer has to start again.
        int lost = 0;
        std::optional<bool> agreed;
        written = platform::writeTextToFile(
            doc->Doc, target, mark, std::nullopt,
            [&]() -> platform::TextPieceEncoder {
                lost = 0;
                return [&](QStringView piece, bool last, QByteArray& bytes, QString*) {
                    if (!last) {
                        int n = 0;
                        bytes = EncodeDocumentPiece(piece, cp, signature, &n);
                        lost += n;
                        return true;
                    }
                    if (lost == 0)
                        return true;
                    if (!agreed) {
                        const QString cpName = cp < CodePageNames().size() ? CodePageNames()[cp] : CodePageNames()[0];
                        agreed = MessageBox(form.DocumentWindow(),
                                            QStringLiteral("Dokument zawiera znaki (%1), których nie można zapisać w "
                                                           "stronie kodowej %2.\nW pliku zostaną zastąpione znakiem "
                                                           "\"?\".\n\nCzy chcesz mimo to zapisać plik?")
                                                .arg(lost)
                                                .arg(cpName),
                                            QStringLiteral("Zapis pliku"), MsgIcon::Warning, MsgButtons::YesNo,
                                            platform::IDNO) == platform::IDYES;
                    }
                    declined = !*agreed;
                    return *agreed;
                };
            },
            &error);
    }
    // What the writer left in errno, before the window's side of the save ends.
    const int writeErrno = errno;
    answering.reset();
    if (!written && declined)
        return false;
    if (!written) {
        MessageBox(form.DocumentWindow(),
                   QStringLiteral("Nie można zapisać pliku:\n%1\n\n%2").arg(target, WriteFailureText(writeErrno, error)),
                   QStringLiteral("Błąd zapisu"), MsgIcon::Error);
        return false;
    }
    return FinishSave(form, *doc, target, tab);
}

namespace {

// The document is now the file at `target`: its name, time and state follow.
bool FinishSave(TDocumentHost& form, TMirexDocument& document, const QString& target, int tab) {
    TSettings& s = Settings();
    TMirexDocument* doc = &document;
    doc->FileName = target;
    doc->Caption = DocumentTabCaption(*doc);
    doc->FileTime = GetFileDateTime(target);
    doc->Stamp = GetFileStamp(target);
    s.WorkPath = folderWithSlash(target);
    doc->ReadOnly = false;
    doc->Doc.setReadOnly(false);
    form.SetDocumentSaved(tab);
    AddToRecentFiles(&form, target);
    form.RepaintTabs();
    return true;
}

} // namespace

bool SaveProjectFile(TDocumentHost& form, const QString& path) {
    form.ShowCodePage();
    QStringList paths;
    for (int i = 0; i < form.DocumentCount(); ++i)
        if (form.Document(i)->hasFile())
            paths << form.Document(i)->FileName;
    const QString target = absolute(path);
    QString error;
    if (!platform::WriteFileSafely(target, ProjectFileText(paths, target), &error)) {
        MessageBox(form.DocumentWindow(), QStringLiteral("Nie można zapisać pliku:\n%1\n\n%2").arg(target, WriteFailureText(errno, error)),
                   QStringLiteral("Błąd zapisu"), MsgIcon::Error);
        return false;
    }
    Settings().WorkPath = folderWithSlash(target);
    AddToRecentFiles(&form, target);
    return true;
}

void AddToRecentFiles(TDocumentHost* form, const QString& path) {
    auto& recent = Settings().RecentFiles;
    int place = int(recent.size()) - 1;
    for (int i = 0; i < int(recent.size()); ++i)
        if (recent[size_t(i)] == path)
            place = i;
    for (int i = place; i > 0; --i)
        recent[size_t(i)] = recent[size_t(i - 1)];
    recent[0] = path;
    if (form)
        form->RefreshRecentActions();
}

void CheckDocumentChanged(TDocumentHost& form, int tab) {
    if (form.ChangeQuestionShowing || form.OpeningTag() != 0)
        return;
    if (tab < 0) {
        for (int i = 0; i < form.DocumentCount(); ++i) {
            TMirexDocument* d = form.Document(i);
            if (d->hasFile() && FileChangedSince(*d))
                d->Modified = true;
        }
        form.RepaintTabs();
        return;
    }
    TMirexDocument* doc = form.Document(tab);
    if (!doc || !doc->hasFile() || !FileChangedSince(*doc))
        return;
    AskAboutChangedFile(form, tab);
}

bool QueryCloseDocument(TDocumentHost& form, int tab) {
    form.SyncActiveDocument();
    TMirexDocument* doc = form.Document(tab);
    if (!doc || !doc->Modified)
        return true;
    if (!form.DocumentEditor()->isVisible())
        form.DocumentEditor()->show();
    const QString name = doc->FileName.isEmpty() ? UntitledName : doc->FileName;
    const int answer = MessageBox(form.DocumentWindow(),
                                  QStringLiteral("Plik %1\nbył zmieniany, lecz zmiany nie zostały zapisane.\n\n"
                                                 "Czy chcesz teraz zapisać zmiany?")
                                      .arg(name),
                                  QStringLiteral("Zamykanie pliku"), MsgIcon::Warning, MsgButtons::YesNoCancel,
                                  platform::IDNO);
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDNO)
        return true;
    form.actSaveFileExecute();
    TMirexDocument* after = form.Document(tab);
    return after && !after->Modified;
}

void ResetEmptyDocument(TDocumentHost& form) {
    if (form.DocumentCount() == 1) {
        TMirexDocument* doc = form.Document(0);
        if (doc->FileName.isEmpty() && !doc->Modified && doc->Caption.contains(QLatin1Char('<'))) {
            doc->ReadOnly = false;
            form.SetDocumentText(0, QString());
            form.SetDocumentSaved(0);
            doc->CodePage = uint8_t(Settings().DefaultCodePage);
            doc->Caption = DocumentTabCaption(*doc);
        }
    }
    form.RepaintTabs();
}

} // namespace mirex
