#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <optional>

namespace mirovel::shared {
class Spinner;
}

namespace mirovel::features::catalog {

/** The box a stored image is shown in: a rounded, bordered tile that shows a spinner while its
 *  image is being stored or removed, else the image fitted inside with its proportions kept, else
 *  an empty mark (a symbol or a short text). Its content is clipped to the rounded shape. */
class ImageTile : public QAbstractButton
{
    Q_OBJECT
public:
    /** `paper`: the tile is white in both themes (a logo is seen as on paper); otherwise it takes
     *  the page background. */
    ImageTile(bool paper, int spinnerSize, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    /** The mark of an empty tile: a symbol drawn 28 px in a fixed grey, or a short text. */
    void setEmptySymbol(const QIcon &symbol);
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }
    void setBusy(bool busy);
    bool isBusy() const;
    /** Inner space left free around a fitted image. */
    void setMargin(int margin) { m_margin = margin; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_paper;
    int m_margin = 8;
    QImage m_image;
    QIcon m_symbol;
    QString m_emptyText;
    shared::Spinner *m_spinner;
};

/** A stored image decoded for showing in a tile: read with the kit's bounds and shrunk to at most
 *  `longSide` pixels; a null image when the bytes hold no readable picture. */
QImage previewImage(const QByteArray &bytes, int longSide);

} // namespace mirovel::features::catalog
