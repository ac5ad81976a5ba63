// The lexer an edit view uses for a syntax scheme: a built-in Scintilla lexer configured from the scheme
// (properties, keyword lists, style colours from the colour scheme), or, for schemes of lexer "rules",
// our small rule lexer (patterns, spans that cross lines, keywords and fold words).
#pragma once

#include "EditSchemes.h"

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>

namespace platform {

class SchemeLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    SchemeLexer(std::shared_ptr<const SyntaxScheme> syntax, std::shared_ptr<const ColorScheme> color,
                QObject *parent = nullptr);

    const char *language() const override;
    const char *lexer() const override;
    QString description(int style) const override;
    const char *keywords(int set) const override;
    bool caseSensitive() const override;
    QColor color(int style) const override;
    QColor paper(int style) const override;
    QFont font(int style) const override;
    void refreshProperties() override;
    void styleText(int start, int end) override;

    // The editor's own text colour, background and font, for classes without colours of their own.
    void applyBaseStyle(const QColor &text, const QColor &background, const QFont &font);

    // The colour-scheme class of a style number ("default" when the scheme maps none).
    QString className(int style) const;
    const SyntaxScheme &syntax() const { return *syntax_; }

private:
    const SchemeClass *classFor(int style) const;

    std::shared_ptr<const SyntaxScheme> syntax_;
    std::shared_ptr<const ColorScheme> color_;
    QByteArray language_;
    QColor baseText_ = Qt::black;
    QColor baseBackground_ = Qt::white;
    QFont baseFont_;
};

}  // namespace platform
