// Colour and syntax schemes of the editor, read from our own XML scheme files.
// A colour scheme maps class names ("comment", "tag", ...) to colours and font styles; a syntax scheme
// names a built-in Scintilla lexer (or "rules" for our small rule lexer), its properties and keyword
// lists, and maps the lexer's style numbers to colour-scheme classes. Compiled schemes are immutable and
// shared between documents; a collection is a document's named list of them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct SchemeClass {
    QString name;
    std::optional<QColor> foreground;  // empty: the editor's own text colour
    std::optional<QColor> background;  // empty: the editor's own background
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class ColorScheme {
public:
    // Parses a colour scheme file's bytes; null with a reason on error.
    static std::shared_ptr<const ColorScheme> parse(const QByteArray &xml, QString *error);
    QString name;
    // The class of that name, else the "default" class, else null.
    const SchemeClass *find(const QString &className) const;
    QHash<QString, SchemeClass> classes;
};

// One rule of the rule lexer: a pattern matched at the current place, or a span from `begin` to `end`
// that may cross lines.
struct SchemeRule {
    QString className;
    QRegularExpression pattern;
    QRegularExpression begin;
    QRegularExpression end;
    bool isSpan() const { return begin.isValid() && !begin.pattern().isEmpty(); }
};

class SyntaxScheme {
public:
    static std::shared_ptr<const SyntaxScheme> parse(const QByteArray &xml, QString *error);
    // Built-in Scintilla lexers a scheme may name.
    static bool isKnownLexer(const QByteArray &name);

    QString name;
    QByteArray lexer;                           // Scintilla lexer name; empty for the rule lexer
    bool caseSensitive = true;
    QVector<QPair<QByteArray, QByteArray>> properties;
    QMap<int, QByteArray> keywords;             // Scintilla keyword set (0-8) -> words
    QMap<int, QString> styleClasses;            // style number -> colour-scheme class
    // Rule lexer only: its styles are numbered in this order from 1 (0 is "default").
    QStringList ruleClasses;
    std::vector<SchemeRule> rules;
    QHash<QString, QString> ruleKeywords;       // word (folded when case-insensitive) -> class
    QStringList foldOpen;                       // words that open a fold
    QStringList foldClose;                      // words that close one
    bool embedsCss = false;                     // style sheets inside <style> get our CSS colouring
    bool usesRules() const { return lexer.isEmpty(); }
    // Rule lexer: the style number of a class, 0 when it has none.
    int ruleStyle(const QString &className) const;
};

enum class SchemeKind { Color, Syntax };

// One named item of a collection; empty until a file was loaded into it.
class SchemeItem {
public:
    SchemeItem(SchemeKind kind, QString name) : kind_(kind), name_(std::move(name)) {}
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    SchemeKind kind() const { return kind_; }
    // Reads and compiles a scheme file; false with a reason naming the file (the item stays empty).
    bool loadFromFile(const QString &path, QString *error);
    bool loadFromData(const QByteArray &xml, QString *error);
    bool isLoaded() const { return color_ || syntax_; }
    std::shared_ptr<const ColorScheme> color() const { return color_; }
    std::shared_ptr<const SyntaxScheme> syntax() const { return syntax_; }

private:
    friend class SchemeCollection;
    SchemeKind kind_;
    QString name_;
    std::shared_ptr<const ColorScheme> color_;
    std::shared_ptr<const SyntaxScheme> syntax_;
};

class SchemeCollection {
public:
    explicit SchemeCollection(SchemeKind kind) : kind_(kind) {}
    SchemeKind kind() const { return kind_; }
    // Adds an empty item (named later); never null.
    SchemeItem *add(const QString &name = QString());
    // The first item of that name, without regard to case; null when none.
    SchemeItem *find(const QString &name) const;
    int count() const { return static_cast<int>(items_.size()); }
    SchemeItem *at(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    void clear() { items_.clear(); }
    // Replaces this collection's items by copies of another's (the compiled schemes are shared).
    void copyFrom(const SchemeCollection &other);

private:
    SchemeKind kind_;
    std::vector<std::unique_ptr<SchemeItem>> items_;
};

}  // namespace platform
