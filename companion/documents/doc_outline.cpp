// The outline walks the text once by index; the collectors each make one pass as well.
#include "doc_outline.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTreeView>

#include <algorithm>
#include <limits>
#include <utility>

namespace mirex {

namespace {

// Any character at or below the space code counts as blank, so tabs, line breaks and other control
// characters are skipped along with spaces.
bool isBlank(QChar c) { return c.unicode() <= ' '; }

// Sorted ignoring case, duplicates (ignoring case) dropped.
QStringList sortedUnique(QStringList list) {
    // The sort is stable and only the first of each run of case-insensitive equals is kept, so the
    // spelling seen first in the input survives; for example {"b", "A", "a"} gives {"A", "b"}.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QStringList out;
    for (const QString& s : list)
        if (out.isEmpty() || out.back().compare(s, Qt::CaseInsensitive) != 0)
            out << s;
    return out;
}

// Every character that occurs anywhere in `chars` is removed, wherever it stands in the text.
QString removeChars(QString text, QStringView chars) {
    text.removeIf([&](QChar c) { return chars.contains(c); });
    return text;
}

// The start tags "<a ..." and "< a ..." up to their ">", trimmed.
QStringList anchorTags(const QString& source) {
    // One replace pass halves runs of blanks rather than collapsing them: three blanks become two,
    // four become two.
    QString text = source;
    text.replace(QLatin1StringView("  "), QLatin1StringView(" "));
    QStringList out;
    // The search resumes one character past each "<", not past the tag's end, so a "<a " inside
    // another tag's text is still found.
    for (qsizetype i = text.indexOf(u'<'); i >= 0; i = text.indexOf(u'<', i + 1)) {
        const QStringView rest = QStringView(text).mid(i);
        if (!rest.startsWith(QLatin1StringView("<a "), Qt::CaseInsensitive) &&
            !rest.startsWith(QLatin1StringView("< a "), Qt::CaseInsensitive))
            continue;
        const qsizetype gt = text.indexOf(u'>', i);
        // A tag with no ">" after it runs to the end of the text.
        const qsizetype end = gt < 0 ? text.size() : gt + 1;
        out << text.mid(i, end - i).trimmed();
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- outline

namespace {

// Up to this many characters of the text after a tag go into its node's text.
constexpr qsizetype kAfterLength = 20;

// The text at `at` is `what`.
bool textAt(const QChar* d, qsizetype n, qsizetype at, QLatin1StringView what) {
    // Out-of-range positions give false instead of reading past `n`; the comparison is exact and
    // case-sensitive.
    if (at < 0 || at + what.size() > n)
        return false;
    for (qsizetype k = 0; k < what.size(); ++k)
        if (d[at + k] != QLatin1Char(what[k]))
            return false;
    return true;
}

// The first place at or after `from` of `close` (a text ending in ">"), -1 when none; found by its
// ">", which a fast scan finds, then checked backwards.
qsizetype findClose(QStringView all, qsizetype from, QLatin1StringView close) {
    // `lead` is the part of `close` before its ">", and the earliest possible match at `from` has
    // its ">" at from + lead. For "-->" with the text "<!--x-->" and from 4, the scan finds ">" at
    // 7, sees "--" at 5 and returns 5.
    const qsizetype lead = close.size() - 1;
    const QLatin1StringView head = close.first(lead);
    for (qsizetype p = all.indexOf(u'>', from + lead); p >= 0; p = all.indexOf(u'>', p + 1))
        if (textAt(all.data(), all.size(), p - lead, head))
            return p - lead;
    return -1;
}

bool hasSlashGt(const QChar* d, qsizetype from, qsizetype to) {
    // `k + 1 < to` keeps both characters of the pair inside [from, to).
    for (qsizetype k = from; k + 1 < to; ++k)
        if (d[k] == u'/' && d[k + 1] == u'>')
            return true;
    return false;
}

// [from, to) with white space at both ends left out, as QStringView::trimmed does.
void trim(const QChar* d, qsizetype& from, qsizetype& to) {
    while (from < to && d[from].isSpace())
        ++from;
    while (to > from && d[to - 1].isSpace())
        --to;
}

} // namespace

namespace {

// The arrays of the last outline that went, kept for the next one. An outline is made again after
// every pause in typing, and a big page's nodes take megabytes: fresh memory each time costs more
// (the system hands it over page by page) than making the nodes. Arrays of very large pages are not kept.
struct SpareArrays {
    // Spare node, child-start and child arrays from a previous outline, each with its capacity
    // kept.
    std::vector<TOutlineNode> nodes;
    std::vector<int> starts, children;
};
// 64 MiB: arrays larger than this are released rather than kept.
constexpr size_t kMostKeptBytes = size_t(64) << 20;

SpareArrays& spareArrays() {
    // Each thread has its own spares, so reuse needs no locking.
    thread_local SpareArrays spare;
    return spare;
}

template <typename T> void keepFor(std::vector<T>& from, std::vector<T>& spare) {
    // Only a buffer larger than the one already kept and within the limit is kept; clear() keeps
    // the capacity, and the swap hands the smaller spare back to `from`.
    if (from.capacity() > spare.capacity() && from.capacity() * sizeof(T) <= kMostKeptBytes) {
        from.clear();
        spare.swap(from);
    }
}

template <typename T> std::vector<T> takeSpare(std::vector<T>& spare) {
    // The spare is left empty, so a second take in the same outline cannot get the same buffer.
    std::vector<T> out;
    out.swap(spare);
    out.clear();
    return out;
}

} // namespace

// Everything is swapped, so the arrays this outline held move to `other`, whose destructor then
// offers them to the spares.
TOutline& TOutline::operator=(TOutline&& other) noexcept {
    std::swap(caption_, other.caption_);
    std::swap(text_, other.text_);
    nodes_.swap(other.nodes_);
    childStart_.swap(other.childStart_);
    children_.swap(other.children_);
    return *this;
}

// The arrays are offered to the spares before the outline goes, so the next outline on this thread
// can reuse their memory.
TOutline::~TOutline() { keepArrays(); }

void TOutline::keepArrays() noexcept {
    SpareArrays& spare = spareArrays();
    keepFor(nodes_, spare.nodes);
    keepFor(childStart_, spare.starts);
    keepFor(children_, spare.children);
}

TOutline::TOutline(const QString& caption, const QString& text, const QString& language) {
    // An empty outline has no nodes, so childCount gives 0 everywhere. The size limit holds
    // because positions and rows are stored as int.
    if (QStringView(text).trimmed().isEmpty() || (language != u"HTML" && language != u"XML") ||
        text.size() >= std::numeric_limits<int>::max())
        return;
    caption_ = caption;
    text_ = text;
    const QStringView all(text_);
    const QChar* d = all.data();
    const qsizetype n = all.size();
    // The nodes' child counts while they are made: the top level's, then one per node.
    SpareArrays& spare = spareArrays();
    // Counters are indexed by parent + 1: entry 0 is the top level, which holds one node (the
    // root), and entry 1 is the root's own count, starting at 0.
    std::vector<int> childCount = takeSpare(spare.starts);
    childCount.assign({1, 0});
    nodes_ = takeSpare(spare.nodes);
    children_ = takeSpare(spare.children);
    // Room for a tag every 32 characters, so that a page's nodes are seldom moved while they are made;
    // the part not reached is never touched, so it takes no memory.
    nodes_.reserve(size_t(n / 32) + 1);
    childCount.reserve(size_t(n / 32) + 2);
    // The root is node 0 and is the current parent when the walk starts.
    nodes_.push_back({0, 0, 0, 0, -1, 0, oiRoot, false, false});
    int current = 0;
    qsizetype i = all.indexOf(u'<');
    while (i >= 0 && i < n) {
        // Comments, CDATA sections and processing instructions end at their own closing text, any
        // other tag at the next ">".
        qsizetype gt = -1;
        qsizetype nextLt = -1; // the first "<" after the tag
        bool plain = false;
        // "![CDATA[" is eight characters long, so the search for "]]>" starts at i + 9, and the
        // construct's ">" is at e + 2. With no close, the construct runs to the last character.
        if (textAt(d, n, i + 1, QLatin1StringView("![CDATA["))) {
            const qsizetype e = findClose(all, i + 9, QLatin1StringView("]]>"));
            gt = e < 0 ? n - 1 : e + 2;
        } else if (textAt(d, n, i + 1, QLatin1StringView("!--"))) {
            const qsizetype e = findClose(all, i + 4, QLatin1StringView("-->"));
            gt = e < 0 ? n - 1 : e + 2;
        } else if (textAt(d, n, i + 1, QLatin1StringView("?"))) {
            const qsizetype e = findClose(all, i + 2, QLatin1StringView("?>"));
            gt = e < 0 ? n - 1 : e + 1;
        } else {
            plain = true;
            // With no ">" left, the walk stops and the rest of the text makes no nodes.
            gt = all.indexOf(u'>', i + 1);
            if (gt < 0)
                break;
            nextLt = all.indexOf(u'<', i + 1);
            // For example, in "a < b <p>" the "<" of "< b" has another "<" before its ">", so the
            // walk restarts at "<p>".
            if (nextLt >= 0 && nextLt < gt) {
                i = nextLt; // that "<" was no tag
                continue;
            }
        }
        // Constructs found their end by their own closing text, so the next "<" is searched only
        // after that end.
        if (!plain)
            nextLt = all.indexOf(u'<', gt + 1);
        // Only an unterminated comment, CDATA section or instruction reaches here with gt at n -
        // 1; if the text happens to end in ">", it is treated as closed.
        const bool unclosed = gt == n - 1 && d[gt] != u'>';
        // The tag as its node shows it: "<", the inside trimmed, ">"; unclosed, all of it trimmed.
        // `head` is the character after its "<".
        qsizetype tagFrom = unclosed ? i : i + 1;
        qsizetype tagTo = unclosed ? n : gt;
        trim(d, tagFrom, tagTo);
        // For an unclosed node the range starts at its "<", which trimming cannot move, so the
        // head is the character after it.
        const qsizetype headAt = unclosed ? tagFrom + 1 : tagFrom;
        // A tag with nothing inside, such as "<>" or "< >", has a null head and becomes an
        // ordinary element.
        const QChar head = headAt < tagTo ? d[headAt] : QChar();

        // The text after the tag up to the next "<", its leading blanks skipped, cut at its length limit.
        const qsizetype limit = nextLt < 0 ? n : nextLt;
        qsizetype afterFrom = gt + 1;
        while (afterFrom < limit && isBlank(d[afterFrom]))
            ++afterFrom;
        // Only 20 characters are taken; `Cut` marks that text remained before the next "<".
        // Trailing blanks that reach the limit are trimmed without setting `Cut`.
        const qsizetype afterLimit = std::min(limit, afterFrom + kAfterLength);
        qsizetype afterTo = afterLimit;
        trim(d, afterFrom, afterTo);

        // The name is not matched, so "</b>" also closes an open "<p>".
        if (head == u'/') {
            // An end tag closes the current node, whatever its name.
            if (current >= 0) {
                // At the top level (current -1), end tags change nothing.
                current = nodes_[size_t(current)].Parent;
                // The parent closed into keeps the parent image, while node 0 keeps the root
                // image.
                if (current > 0)
                    nodes_[size_t(current)].Image = oiParent;
            }
        } else {
            TOutlineNode node;
            if (head == u'!') {
                node.Image = oiDeclaration;
            } else {
                // "/>" in the node's text: in the tag (a plain tag holds no ">" but its own), across the
                // tag's end and its ">", or in the text after.
                const bool slashGt = (!plain && hasSlashGt(d, tagFrom, tagTo)) ||
                                     (!unclosed && tagTo > tagFrom && d[tagTo - 1] == u'/') ||
                                     hasSlashGt(d, afterFrom, afterTo);
                node.Image = slashGt ? oiEmpty : head == u'?' ? oiInstruction : oiElement;
            }
            // 1-based positions: "<p>" at the start of the text gives Start 1 and End 3.
            node.Start = int(i + 1);
            node.End = int(gt + 1);
            // AfterStart 0 together with AfterLength 0 means there is no text after the tag.
            node.AfterStart = afterTo > afterFrom ? int(afterFrom) : 0;
            node.AfterLength = int(afterTo - afterFrom);
            node.Cut = afterLimit < limit;
            node.Unclosed = unclosed;
            node.Parent = current;
            // Row is the node's place among its parent's children, counted from 0 in document
            // order.
            node.Row = childCount[size_t(current + 1)]++;
            if (current > 0)
                nodes_[size_t(current)].Image = oiParent;
            nodes_.push_back(node);
            // The new node's own child counter, at index node + 1.
            childCount.push_back(0);
            // Constructs and tags written with "/>" are leaves; any other tag opens a node.
            const bool leaf = head == u'?' || head == u'!' || (plain && d[gt - 1] == u'/');
            if (!leaf)
                current = int(nodes_.size()) - 1;
        }
        i = nextLt;
    }
    // Each node's children in one run of one vector, in order: the counts become the runs' starts.
    childStart_ = std::move(childCount);
    int sum = 0;
    for (int& start : childStart_)
        sum += std::exchange(start, sum);
    childStart_.push_back(sum);
    // Each node goes to its parent's run start plus its Row. Rows run 0 to count - 1, so every
    // slot is filled exactly once.
    children_.resize(nodes_.size());
    for (size_t k = 0; k < nodes_.size(); ++k)
        children_[size_t(childStart_[size_t(nodes_[k].Parent + 1)] + nodes_[k].Row)] = int(k);
}

// Node texts are built from text_ on demand rather than stored, which keeps the nodes small.
QString TOutline::text(int k) const {
    if (k == 0)
        return caption_;
    const TOutlineNode& node = nodes_[size_t(k)];
    const QStringView all(text_);
    // Start is the 1-based position of "<", so mid(Start) begins just after it, and End - Start -
    // 1 characters stop before the ">". "<p>" at 0 gives mid(1, 1), which is "p".
    const QStringView tag = node.Unclosed ? all.mid(node.Start - 1).trimmed()
                                          : all.mid(node.Start, node.End - node.Start - 1).trimmed();
    const QStringView after = all.mid(node.AfterStart, node.AfterLength);
    const QString start = QString::number(node.Start);
    const QString end = QString::number(node.End);
    QString out;
    // Room for the tag, its brackets, a blank, the after text with "...", and the " <", " - " and
    // ">" around the two numbers.
    out.reserve(tag.size() + 2 + 1 + after.size() + 3 + 4 + start.size() + end.size() + 1);
    if (node.Unclosed) {
        out += tag;
    } else {
        out += u'<';
        out += tag;
        out += u'>';
    }
    if (!after.isEmpty()) {
        out += u' ';
        out += after;
        if (node.Cut)
            out += QLatin1StringView("...");
    }
    out += QLatin1StringView(" <");
    out += start;
    out += QLatin1StringView(" - ");
    out += end;
    out += u'>';
    return out;
}

int TOutline::childCount(int parent) const {
    // The parent is a node index, or -1 for the top level; anything out of range, or an empty
    // outline, counts 0.
    if (nodes_.empty() || parent < -1 || parent >= size())
        return 0;
    return childStart_[size_t(parent + 2)] - childStart_[size_t(parent + 1)];
}

int TOutline::child(int parent, int row) const {
    // An invalid row gives -1, which index() turns into an invalid QModelIndex.
    if (row < 0 || row >= childCount(parent))
        return -1;
    return children_[size_t(childStart_[size_t(parent + 1)] + row)];
}

TOutline OutlineNodes(const QString& caption, const QString& text, const QString& language) {
    return TOutline(caption, text, language);
}

void TOutlineModel::setOutline(TOutline outline) {
    // The reset makes views drop their indexes. The parameter receives the old arrays through the
    // move's swap, and its destructor offers them to the spares.
    beginResetModel();
    outline_ = std::move(outline);
    endResetModel();
}

QModelIndex TOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || (parent.isValid() && parent.column() != 0))
        return {};
    // Each index's internal id is its node's number; an invalid parent stands for the top level,
    // -1.
    const int k = outline_.child(parent.isValid() ? int(parent.internalId()) : -1, row);
    return k < 0 ? QModelIndex() : createIndex(row, 0, quintptr(k));
}

QModelIndex TOutlineModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    const int p = outline_.node(int(index.internalId())).Parent;
    // The parent's row is its own Row among its siblings, and its id is its node number.
    return p < 0 ? QModelIndex() : createIndex(outline_.node(p).Row, 0, quintptr(p));
}

int TOutlineModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return outline_.childCount(parent.isValid() ? int(parent.internalId()) : -1);
}

int TOutlineModel::columnCount(const QModelIndex&) const { return 1; }

bool TOutlineModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TOutlineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int k = int(index.internalId());
    switch (role) {
    case Qt::DisplayRole: return outline_.text(k);
    case Qt::DecorationRole: return OutlineImage(outline_.node(k).Image);
    // The two positions go out as qlonglong, 1-based as the nodes store them.
    case Qt::UserRole: return qlonglong(outline_.node(k).Start);
    case Qt::UserRole + 1: return qlonglong(outline_.node(k).End);
    default: return {};
    }
}

QIcon OutlineImage(int image) {
    // The icons are drawn once per image on first use and cached; an index outside 0-5 falls back
    // to image 0.
    static QIcon icons[6];
    if (image < 0 || image > 5)
        image = 0;
    if (icons[image].isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        static const QColor colors[6] = {QColor(0x2B, 0x57, 0x97), QColor(0x7A, 0x9C, 0xC8), QColor(0x1E, 0x7A, 0x3C),
                                         QColor(0x99, 0x99, 0x99), QColor(0xA0, 0x50, 0x10), QColor(0x40, 0x40, 0x40)};
        // The outline is a darker shade of the fill colour.
        p.setPen(colors[image].darker(130));
        p.setBrush(colors[image]);
        switch (image) {
        case oiEmpty: p.drawEllipse(QRectF(4, 4, 8, 8)); break;
        case oiParent: p.drawRect(QRectF(2, 2, 11, 11)); p.setPen(Qt::white); p.drawLine(5, 7, 10, 7); break;
        case oiDeclaration: p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 8), QPointF(8, 14), QPointF(2, 8)})); break;
        case oiInstruction: p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(13, 8), QPointF(3, 13)})); break;
        case oiRoot: p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3); break;
        default: p.drawRect(QRectF(3, 3, 10, 10)); break;
        }
        icons[image] = QIcon(pm);
    }
    return icons[image];
}

void BuildDocumentOutline(const QString& caption, const QString& text, const QString& language, QTreeView* tree,
                          bool fullExpand) {
    if (!tree)
        return;
    // The tree's existing outline model is reused; otherwise a new one, owned by the tree, is
    // installed.
    auto* model = qobject_cast<TOutlineModel*>(tree->model());
    if (!model) {
        model = new TOutlineModel(tree);
        tree->setModel(model);
    }
    model->setOutline(TOutline(caption, text, language));
    // Only the top-level items are visited here: either each whole branch is expanded to the
    // shared depth, or just the item itself so that its children show.
    for (int t = 0; t < model->rowCount(); ++t) {
        if (fullExpand)
            ExpandOutlineBranch(tree, model->index(t, 0));
        else
            tree->expand(model->index(t, 0));
    }
}

void ExpandOutlineBranch(QTreeView* tree, const QModelIndex& index) {
    if (!tree || !index.isValid())
        return;
    // Depth is counted from the top level. Subtracting it makes every branch expand down to the
    // same absolute depth, whatever level it starts at.
    int depth = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    tree->expandRecursively(index, std::max(0, kOutlineExpandDepth - 1 - depth));
}

// ---------------------------------------------------------------- element lists

const QStringList& ElementKindNames() {
    // These captions are in kind order, 0-7, as CollectElements maps them.
    static const QStringList names = {QStringLiteral("Pliki"),          QStringLiteral("Zmienne PHP"),
                                      QStringLiteral("Funkcje PHP i JS"), QStringLiteral("Definicje CSS"),
                                      QStringLiteral("Odsyłacze"),      QStringLiteral("Kotwice"),
                                      QStringLiteral("Kolory"),         QStringLiteral("Komentarze <!-- -->")};
    return names;
}

QString StripScriptComments(const QString& text) {
    QString pass;
    pass.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype a = text.indexOf(QLatin1StringView("/*"), i);
        if (a < 0) {
            pass += QStringView(text).mid(i);
            break;
        }
        pass += QStringView(text).mid(i, a - i);
        const qsizetype e = text.indexOf(QLatin1StringView("*/"), a + 2);
        i = e < 0 ? text.size() : e + 2;
    }
    QString out;
    out.reserve(pass.size());
    for (qsizetype i = 0; i < pass.size();) {
        const qsizetype a = pass.indexOf(QLatin1StringView("//"), i);
        if (a < 0) {
            out += QStringView(pass).mid(i);
            break;
        }
        out += QStringView(pass).mid(i, a - i);
        // Whichever comes first, "\r\n" or "\n", ends the line comment and is removed with it;
        // with neither, the comment runs to the end of the text.
        const qsizetype e = pass.indexOf(QLatin1StringView("\r\n"), a + 2);
        i = e < 0 ? pass.size() : e + 2;
        // A file with LF line breaks ends its comments at the LF.
        const qsizetype lf = pass.indexOf(u'\n', a + 2);
        if (lf >= 0 && (e < 0 || lf < e))
            i = lf + 1;
    }
    return out;
}

QStringList CollectLinks(const QString& source, const QString& documentPath) {
    // Line breaks are removed and the blanks around "=" are dropped, so `href = "x"` becomes
    // `href="x"`.
    QString text = removeChars(source, u"\r\n");
    while (text.contains(QLatin1StringView(" =")))
        text.replace(QLatin1StringView(" ="), QLatin1StringView("="));
    while (text.contains(QLatin1StringView("= ")))
        text.replace(QLatin1StringView("= "), QLatin1StringView("="));
    const QString folder = documentPath.isEmpty() ? QString() : QFileInfo(documentPath).absolutePath();
    QStringList out;
    qsizetype previousEnd = 0;
    // Double quotes are paired in order. A value counts only when the text since the previous
    // closing quote ends in "href=" or "src=", compared ignoring case.
    for (qsizetype open = text.indexOf(u'"'); open >= 0;) {
        const qsizetype close = text.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        const QStringView before = QStringView(text).mid(previousEnd, open - previousEnd);
        if (before.endsWith(QLatin1StringView("href="), Qt::CaseInsensitive) ||
            before.endsWith(QLatin1StringView("src="), Qt::CaseInsensitive)) {
            QString link = text.mid(open + 1, close - open - 1).trimmed();
            // Files made on Windows write "\" between folders.
            const QString local = QString(link).replace(u'\\', u'/');
            QString found;
            // An existing absolute path is taken first, then a path relative to the document's
            // folder; otherwise the link is kept as written.
            if (QFileInfo(local).isAbsolute() && QFileInfo(local).isFile())
                found = QFileInfo(local).absoluteFilePath();
            else if (!folder.isEmpty() && !local.isEmpty() && QFileInfo(QDir(folder), local).isFile())
                found = QFileInfo(QDir(folder), local).absoluteFilePath();
            if (!link.isEmpty())
                out << (found.isEmpty() ? link : QDir::cleanPath(found));
        }
        previousEnd = close + 1;
        open = text.indexOf(u'"', close + 1);
    }
    return sortedUnique(out);
}

QStringList CollectPhpVariables(const QString& source) {
    // A variable is "$" followed by ASCII letters or digits, "_" or Polish letters. "$a_1+" gives
    // "$a_1", and a lone "$" gives nothing.
    const QString text = StripScriptComments(source);
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    auto word = [](QChar c) {
        return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber()) || polish.contains(c);
    };
    QStringList out;
    for (qsizetype i = text.indexOf(u'$'); i >= 0; i = text.indexOf(u'$', i + 1)) {
        qsizetype k = i + 1;
        while (k < text.size() && word(text[k]))
            ++k;
        if (k > i + 1)
            out << text.mid(i, k - i);
    }
    return sortedUnique(out);
}

QStringList CollectFunctions(const QString& source) {
    const QString text = StripScriptComments(source);
    QStringList out;
    qsizetype i = 0;
    // "function" counts, in any case, only when a blank or CR follows it. The entry is its text up
    // to the "{", trimmed; "function foo(a) {" gives "function foo(a)". When a ";" comes first,
    // the search skips past it.
    while ((i = text.indexOf(QLatin1StringView("function"), i, Qt::CaseInsensitive)) >= 0) {
        const qsizetype after = i + 8;
        if (after >= text.size() || (text[after] != u' ' && text[after] != u'\r')) {
            i = after;
            continue;
        }
        const qsizetype brace = text.indexOf(u'{', after);
        const qsizetype semi = text.indexOf(u';', after);
        if (brace >= 0 && (semi < 0 || brace < semi)) {
            out << text.mid(i, brace - i).trimmed();
            i = brace + 1;
        } else {
            i = semi < 0 ? text.size() : semi + 1;
        }
    }
    return sortedUnique(out);
}

QStringList CollectCssSelectors(const QString& source) {
    // A selector is the text between the previous "}" and a "{", and only one containing "." or
    // "#" is kept. If it is 60 or more characters long, only its last 30 are used.
    const QString text = removeChars(StripScriptComments(source), u"\r\n\t");
    QStringList out;
    qsizetype from = 0;
    for (qsizetype brace = text.indexOf(u'{'); brace >= 0; brace = text.indexOf(u'{', from)) {
        QStringView selector = QStringView(text).mid(from, brace - from);
        if (brace - from >= 60)
            selector = selector.right(30);
        const QString s = selector.trimmed().toString();
        if (s.contains(u'.') || s.contains(u'#'))
            out << s;
        const qsizetype close = text.indexOf(u'}', brace + 1);
        if (close < 0)
            break;
        // The search goes on after the first "}" following each "{", so blocks are read as if not
        // nested.
        from = close + 1;
    }
    return sortedUnique(out);
}

QStringList CollectAnchors(const QString& text) { return sortedUnique(anchorTags(text)); }

QStringList CollectNamedAnchors(const QString& text) {
    QStringList out;
    for (const QString& tag : anchorTags(text)) {
        // Blanks are removed and the case is lowered only for the test; the tag itself is kept as
        // written.
        const QString probe = removeChars(tag, u" ").toLower();
        if ((probe.contains(QLatin1StringView("name=")) || probe.contains(QLatin1StringView("id="))) &&
            !probe.contains(QLatin1StringView("href=")))
            out << tag;
    }
    return sortedUnique(out);
}

QStringList CollectColors(const QString& text) {
    static const QString hex = QStringLiteral("0123456789ABCDEFabcdef");
    QStringList out;
    for (qsizetype i = text.indexOf(u'#'); i >= 0; i = text.indexOf(u'#', i + 1)) {
        qsizetype k = i + 1;
        // A "#" is read with at most six hex digits after it and is kept with at least three:
        // "#fff" stays, "#ff" is dropped, and "#12345678" gives "#123456".
        while (k < text.size() && k - i <= 6 && hex.contains(text[k]))
            ++k;
        if (k - i >= 4)
            out << text.mid(i, k - i);
    }
    return sortedUnique(out);
}

QStringList CollectComments(const QString& text) {
    QStringList out;
    // Duplicates are found by exact match, so comments differing only in case are both kept.
    QSet<QString> seen;
    for (qsizetype i = text.indexOf(QLatin1StringView("<!--")); i >= 0;) {
        const qsizetype e = text.indexOf(QLatin1StringView("-->"), i + 4);
        // The text between "<!--" and "-->" is taken with line breaks removed and then trimmed; an
        // unclosed comment runs to the end.
        const QString c = removeChars(text.mid(i + 4, (e < 0 ? text.size() : e) - i - 4), u"\r\n").trimmed();
        if (!c.isEmpty() && !seen.contains(c)) {
            seen.insert(c);
            out << c;
        }
        if (e < 0)
            break;
        i = text.indexOf(QLatin1StringView("<!--"), e + 3);
    }
    return out;
}

QStringList CollectElements(int kind, const QString& text, const QString& documentPath) {
    switch (kind) {
    case 0: return CollectLinks(text, documentPath);
    case 1: return CollectPhpVariables(text);
    case 2: return CollectFunctions(text);
    case 3: return CollectCssSelectors(text);
    case 4: return CollectAnchors(text);
    case 5: return CollectNamedAnchors(text);
    case 6: return CollectColors(text);
    case 7: return CollectComments(text);
    // Any kind outside 0-7 gives an empty list.
    default: return {};
    }
}

QString CollectAnchorTargets(const QString& text) {
    // The anchors are joined with CRLF. Single quotes become double ones, and each `id="` or
    // `name="` becomes "#": `<a name='top'>` gives `<a #top">`.
    QString out = CollectNamedAnchors(text).join(QStringLiteral("\r\n"));
    out.replace(u'\'', u'"');
    static const QRegularExpression attr(QStringLiteral("(?:id|name)=\""), QRegularExpression::CaseInsensitiveOption);
    out.replace(attr, QStringLiteral("#"));
    return out;
}

} // namespace mirex
