// The image dialog: builds an "img" tag from a picture file with a preview and the picture's size, and
// the pure pieces it stands on (the tag's text, reading a picture for the preview).
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace mirex {

struct TImageFields {
    QString Src;
    QString Alt;
    QString Title;
    QString Width;
    QString Height;
    QString StyleClass;
    QString StyleId;
    bool Slashes = true; // every "\" of the source becomes "/"
};

// The tag: src and alt always, then title, width, height, class and id where given, then " />".
QString BuildImageTag(const TImageFields& f);

// What a picture file gives the dialog. The size comes from the file's header where the format has
// one, so a picture too big to show still tells its size; the preview is decoded no larger than the
// box it goes into, and never beyond the image readers' memory limit.
struct TPictureInfo {
    QSize Size;      // invalid when the file is no picture Qt can read
    QImage Preview;  // null when nothing can be shown
    QString Message; // why there is no preview, in words; empty when there is one
};
TPictureInfo ReadPicture(const QString& path, const QSize& box);

class TAddGraphForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddGraphForm(QWidget* parent = nullptr);

    // In: the selection; out: the finished tag.
    QString TagText;
    // The document's path, base of relative sources.
    QString DocumentFileName;
    // Where the picture dialog starts.
    QString PictureFolder;

    QLineEdit* edSrc = nullptr;
    QLineEdit* edAlt = nullptr;
    QLineEdit* edTitle = nullptr;
    QLineEdit* edWidth = nullptr;
    QLineEdit* edHeight = nullptr;
    QLineEdit* edStyleClass = nullptr;
    QLineEdit* edStyleID = nullptr;
    QCheckBox* chbUnixSlash = nullptr;
    QLabel* iPicture = nullptr;
    QLabel* lblPictureInfo = nullptr;

    void PrepareShow();
    bool Execute();
    void InsertClicked();
    void BrowseClicked();
    // Takes a chosen picture: preview, source relative to the document, size.
    void UsePicture(const QString& file);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void ShowPreview();
    QImage preview_;
};

} // namespace mirex
