#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace mirovel::gallery {

/** One block of the gallery: a caption and a function that builds its demo
 *  in the current theme and language. */
struct GallerySection
{
    std::function<QString()> title;
    std::function<QWidget *()> build;
};

/** The gallery: a bar to choose theme and language over every section. A change
 *  rebuilds the sections, so each one shows what a freshly built screen shows. */
class GalleryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryWindow(QList<GallerySection> sections, QWidget *parent = nullptr);

    /** The content below the bar, laid out at its full height. */
    QWidget *content() const { return m_content; }
    void rebuild();

private:
    QList<GallerySection> m_sections;
    QWidget *m_bar;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
};

} // namespace mirovel::gallery
