// The results list model: rows by value, refilled as a whole, sorted with persistent indexes kept.
#include "ResultsListModel.h"

#include "ResultImages.h"

#include <algorithm>

ResultsListModel::ResultsListModel(QObject* parent) : QAbstractTableModel(parent) {}

ResultsListModel::~ResultsListModel() = default;

// Copies every field by value and works out the sort key once from caption, line text and text, so
// sortRows reads it instead of recomputing it for each comparison.
ResultsListModel::Row ResultsListModel::RowOf(const msginfoclass& message)
{
    Row row;
    row.number = message.number;
    row.type = message.type;
    row.imageindex = message.imageindex;
    row.caption = message.typename_.toQString();
    row.linetext = message.linetext.toQString();
    row.text = message.text.toQString();
    row.key = MessageRowKeyOf(row.caption, row.linetext, row.text);
    return row;
}

int ResultsListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and any valid parent gets 0 so views never
    // nest rows under a row.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ResultsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsListModel::data(const QModelIndex& index, int role) const
{
    // row() checks the bounds, so an index past the rows gives an empty QVariant instead of a read
    // outside the vector.
    const Row* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case TypeColumn: return r->caption;
        case LineColumn: return r->linetext;
        case TextColumn: return r->text;
        default: return {};
        }
    case Qt::DecorationRole:
        // Only the type column carries an image, and only for an image index of 0 or more; a null
        // icon from image() also gives no decoration.
        if (index.column() == TypeColumn && r->imageindex >= 0) {
            const QIcon icon = image(r->imageindex);
            if (!icon.isNull())
                return icon;
        }
        return {};
    case MessageTypeRole: return r->type;
    case MessageNumberRole: return r->number;
    default: return {};
    }
}

QVariant ResultsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TypeColumn: return tr("Type");
    case LineColumn: return tr("Line");
    case TextColumn: return tr("Message");
    default: return {};
    }
}

void ResultsListModel::setRows(fileinfoclass* document, std::vector<Row> rows, Resolver resolver)
{
    // Rows, document and resolver change inside one reset, so views never see new rows paired with
    // the old document; every persistent index becomes invalid.
    beginResetModel();
    rows_ = std::move(rows);
    document_ = document;
    resolver_ = std::move(resolver);
    endResetModel();
}

void ResultsListModel::clearRows()
{
    beginResetModel();
    rows_.clear();
    document_ = nullptr;
    resolver_ = nullptr;
    endResetModel();
}

const ResultsListModel::Row* ResultsListModel::row(int index) const
{
    return index >= 0 && size_t(index) < rows_.size() ? &rows_[size_t(index)] : nullptr;
}

msginfoclass* ResultsListModel::message(int index) const
{
    const Row* r = row(index);
    // All three are needed: after clearRows or forgetDocument a valid row still gives null.
    if (!r || !document_ || !resolver_)
        return nullptr;
    return resolver_(document_, r->number);
}

int ResultsListModel::rowOfNumber(int32_t number) const
{
    // A linear scan; the first row with that number wins.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].number == number)
            return int(i);
    return -1;
}

void ResultsListModel::sortRows(uint32_t key)
{
    std::vector<MessageRowKey> keys;
    keys.reserve(rows_.size());
    for (const Row& r : rows_)
        keys.push_back(r.key);
    // order[i] is the old position of the row that ends up at position i.
    const std::vector<size_t> order = MessageRowOrder(keys, key);
    bool moved = false;
    // An unchanged order returns before any layout signal, leaving views and persistent indexes
    // untouched.
    for (size_t i = 0; i < order.size() && !moved; ++i)
        moved = order[i] != i;
    if (!moved)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newRowOf inverts order: order {2,0,1} gives newRowOf {1,2,0}, so old row 2 becomes row 0.
    std::vector<int> newRowOf(rows_.size());
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newRowOf[order[i]] = int(i);
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_.swap(sorted);
    // Each persistent index moves to its row's new position in the same column, between the two
    // layout signals.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.push_back(index(newRowOf[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultsListModel::showPlaceholder(const QString& caption)
{
    placeholderShown_ = true;
    placeholderText_ = caption;
    emit placeholderChanged(true, caption);
}

void ResultsListModel::hidePlaceholder()
{
    // Told every time: the window may show its placeholder on its own (before the first fill).
    placeholderShown_ = false;
    emit placeholderChanged(false, placeholderText_);
}

void ResultsListModel::setMessageText(const QString& text, const fileinfoclass* owner)
{
    messageText_ = text;
    // The owner is kept only with a non-empty text, so an empty panel belongs to no document.
    messageOwner_ = text.isEmpty() ? nullptr : owner;
    emit messageTextChanged(text);
}

QIcon ResultsListModel::image(int index) const
{
    // Until setImages is called, images come from ResultListIcon; afterwards only the given vector
    // counts, and indexes outside it give a null icon.
    if (!ownImages_)
        return ResultListIcon(index);
    return index >= 0 && size_t(index) < images_.size() ? images_[size_t(index)] : QIcon();
}

void ResultsListModel::setImages(std::vector<QIcon> images)
{
    images_ = std::move(images);
    ownImages_ = true;
    // Only the type column shows images, so only that column is signalled, and nothing is
    // signalled while the list is empty.
    if (!rows_.empty())
        emit dataChanged(index(0, TypeColumn), index(int(rows_.size()) - 1, TypeColumn),
                         {Qt::DecorationRole});
}

void ShowMessageText(ResultsListModel* list, const QString& text, const fileinfoclass* owner)
{
    // Without a list, nothing happens.
    if (list)
        list->setMessageText(text, owner);
}
