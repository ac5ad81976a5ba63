// The main window's results list as a model: one row per listed validator message of the document it
// shows, with the columns type (with the message's image), line and text; beside the rows, what the
// results page shows instead of them (the placeholder caption) and the text of the message panel.
// Rows are held by value - the message's number and copies of its texts - so nothing here points into a
// message list that a new validation empties: message() finds the message again through its document and
// gives null when it is gone. The rows are only ever replaced as a whole (a model reset), which also
// invalidates every persistent index into them; sorting moves persistent indexes with their rows.
// Widgets live in the main window; this file knows none.
#pragma once

#include "msginfoclass.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class fileinfoclass;

class ResultsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TypeColumn = 0, LineColumn = 1, TextColumn = 2, ColumnCount = 3 };
    // The message's engine type (1 error, 2 warning, 3 message, 4 comment) and its number in the results.
    static constexpr int MessageTypeRole = Qt::UserRole + 1;
    static constexpr int MessageNumberRole = Qt::UserRole + 2;

    // One row, by value.
    struct Row {
        int32_t number = -1;      // the message's 1-based number in its document's results
        int32_t type = -1;
        int32_t imageindex = -1;  // -1: no image
        QString caption;          // the type name
        QString linetext;
        QString text;
        MessageRowKey key;        // worked out once, for sorting
    };
    static Row RowOf(const msginfoclass& message);

    // Finds the message of a row again: the document the list shows and the message's number; null when
    // that message no longer exists.
    using Resolver = std::function<msginfoclass*(fileinfoclass* document, int32_t number)>;

    explicit ResultsListModel(QObject* parent = nullptr);
    ~ResultsListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // --- the rows ---------------------------------------------------------------------------------
    // Replaces every row (one reset) and makes the list show `document`.
    void setRows(fileinfoclass* document, std::vector<Row> rows, Resolver resolver);
    // Empties the list (one reset) and forgets the document.
    void clearRows();
    const Row* row(int index) const;
    // The message of a row, found again through the document; null for a bad row or a message gone.
    msginfoclass* message(int index) const;
    // The row that lists the message with this number, -1 when none.
    int rowOfNumber(int32_t number) const;
    // Puts the rows into the order of a sort key (msginfoclass.h); persistent indexes follow their rows.
    void sortRows(uint32_t key);

    // The document whose messages are listed (the list's tag), null when it shows none.
    fileinfoclass* shownDocument() const { return document_; }
    // The list keeps its rows but no longer counts as showing any document (the next fill refills it).
    void forgetDocument() { document_ = nullptr; }

    // --- around the rows --------------------------------------------------------------------------
    // The placeholder panel shown in place of the rows, with its caption; hidden when rows are shown
    // (each call is signalled, whatever the state was).
    void showPlaceholder(const QString& caption);
    void hidePlaceholder();
    bool placeholderShown() const { return placeholderShown_; }
    QString placeholderText() const { return placeholderText_; }
    // The one line of the message panel (empty: the panel is empty), with the document whose message it
    // is: a text that outlives its document, or shows under another one, is emptied by that name.
    void setMessageText(const QString& text, const fileinfoclass* owner = nullptr);
    QString messageText() const { return messageText_; }
    const fileinfoclass* messageOwner() const { return messageOwner_; }

    // Image of the results list for an image index (0 error, 1 warning, 2 comment, 3 message); null when
    // there is none. The drawn images of ResultImages.h unless the window gives others; those are drawn
    // when a row first asks for one, not when the list is made.
    QIcon image(int index) const;
    void setImages(std::vector<QIcon> images);

signals:
    void placeholderChanged(bool shown, const QString& caption);
    void messageTextChanged(const QString& text);

private:
    std::vector<Row> rows_;
    fileinfoclass* document_ = nullptr;
    Resolver resolver_;
    bool placeholderShown_ = false;
    QString placeholderText_;
    QString messageText_;
    const fileinfoclass* messageOwner_ = nullptr; // compared only, never followed
    std::vector<QIcon> images_;
    bool ownImages_ = false; // images_ given by setImages, in place of the drawn ones
};

// The message panel of the window that shows this list receives the text as its one line (an empty text
// empties it); nothing without a list. `owner` is the document whose message the text is.
void ShowMessageText(ResultsListModel* list, const QString& text, const fileinfoclass* owner = nullptr);
